#pragma once
#include <functional>

#include "Framework/CollectionView.h"

namespace vireloom {

class FlowLayout;

// A plain vertical list: full-width rows one under another, no spacing.
class ListView : public CollectionView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    // Per-row heights; overrides rowHeight when set.
    void setRowHeightProvider(std::function<double(int index)> provider);

private:
    ListView(std::shared_ptr<FlowLayout> flow, QWidget* parent);
    void applySizes();
    std::shared_ptr<FlowLayout> flow_;
    double rowHeight_ = 44;
    std::function<double(int)> heightProvider_;
};

}  // namespace vireloom
