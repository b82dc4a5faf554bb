#pragma once
#include <QWidget>
#include <string>

#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"

class QLabel;

namespace vireloom {

class CollectionView;

// The "Summary Format" section: one pill per remote format entry. A tap stores that format as the
// user's choice at once. The list is read from the remote configuration each time it is needed.
class FormatView : public QWidget, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit FormatView(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return titleLabel_; }
    CollectionView* formatColletionView() const { return formatColletionView_; }

    // Selects (without storing) the pill of the first format whose id is `id`, centred; none: nothing.
    void selectFormat(const std::string& id);

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    void didSelectItem(CollectionView& view, int index) override;

    QSize sizeHint() const override;

private:
    QLabel* titleLabel_;
    CollectionView* formatColletionView_;
};

}  // namespace vireloom
