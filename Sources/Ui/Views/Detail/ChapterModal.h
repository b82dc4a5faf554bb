#pragma once
#include <QColor>
#include <memory>
#include <vector>

#include "Bases/ModalBaseViewController.h"
#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"
#include "Models/ChapterModel.h"

namespace vireloom {

class DetailViewModel;
class ListView;
class SelectChapterDelegate;

// The "Chapters" sheet: the book's chapters in order, those not summarised yet dimmed. A tapped
// row is reported to the delegate, then the sheet closes.
class ChapterModal : public ModalBaseViewController, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    ChapterModal();
    ~ChapterModal() override;

    std::weak_ptr<SelectChapterDelegate> seleteDelegate;
    std::vector<ChapterModel> chaptersArr;

    ListView* chapterTableView() const { return chapterTableView_; }
    const QString& modeColor() const { return modeColor_; }
    QColor backgroundColor() const { return background_; }

    void applyReadingMode(const QString& mode);

    double shortFormHeight() const override;
    double longFormHeight() const override;
    // Fits any height: its list scrolls.
    double designContentHeight() const override { return 0; }
    BottomSheetOptions bottomSheetOptions() const override;

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    void didSelectItem(CollectionView& view, int index) override;

protected:
    void setupViews() override;
    void setupRx() override;

private:
    ListView* chapterTableView_ = nullptr;
    QString modeColor_ = "dark";
    QColor background_;
    std::shared_ptr<DetailViewModel> detailViewModel_;
};

}  // namespace vireloom
