#pragma once
#include "Framework/CollectionViewCell.h"

namespace vireloom {

class RoundedView;

// A round swatch of one colour mode, with a dot under it while it is selected.
class ColorModeCell : public CollectionViewCell {
    Q_OBJECT
public:
    explicit ColorModeCell(QWidget* parent = nullptr);
    RoundedView* colorView() const { return colorView_; }
    RoundedView* selectView() const { return selectView_; }
    // The swatch's own mode's fill and dot; other names are printed and change nothing.
    void configure(const QString& mode);

protected:
    void selectionChanged(bool selected) override;

private:
    RoundedView* colorView_;
    RoundedView* selectView_;
};

}  // namespace vireloom
