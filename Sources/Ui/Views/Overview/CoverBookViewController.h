#pragma once
#include <QStringList>
#include <memory>

#include "Bases/BaseViewController.h"
#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"

namespace vireloom {

class CollectionView;
class CoverBookViewDelegate;

// The cover picker: the thirteen built-in covers, each with the book's title and author on it.
// A tap hands the cover to the delegate and closes the picker.
class CoverBookViewController : public BaseViewController, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    CoverBookViewController() = default;

    // Held until the picker goes away.
    std::shared_ptr<CoverBookViewDelegate> delegate;
    QString titleBook;
    QString authorBook;

    CollectionView* coverBookCollectionView() const { return coverBookCollectionView_; }
    static QStringList coverNames();

    void selectCover(int row);

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    void didSelectItem(CollectionView& view, int index) override;

protected:
    // Fits any window height: its list scrolls.
    double shortestWindowHeight() const override { return 0; }
    void setupViews() override;
    void setupRx() override;

private:
    CollectionView* coverBookCollectionView_ = nullptr;
};

}  // namespace vireloom
