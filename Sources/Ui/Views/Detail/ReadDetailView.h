#pragma once
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"
#include "Framework/LayoutConstraint.h"
#include "Models/BookModel.h"
#include "Rx/Disposable.h"
#include "Views/Detail/ChapterDetailCell.h"

class QLabel;
class QWheelEvent;

namespace vireloom {

class CollectionView;
class LineProgressView;
class PageControlView;
class RoundedView;
class TapGesture;

// The read mode: one page per chapter in a horizontal row that only the chevrons (and the chapter
// list) turn, above a strip with the page control, a hint and, in full-screen reading, the progress.
// Left/Right, Page Up/Page Down and the wheel press the chevrons too.
class ReadDetailView : public QWidget,
                       public CollectionViewDataSource,
                       public CollectionViewDelegate,
                       public ChapterDetailCell::ChapterDelegate {
    Q_OBJECT
public:
    explicit ReadDetailView(QWidget* parent = nullptr);

    CollectionView* detailCollectionView() const { return detailCollectionView_; }
    PageControlView* pageControlView() const { return pageControlView_; }
    RoundedView* bottomView() const { return bottomView_; }
    QWidget* frameProgressView() const { return frameProgressView_; }
    QLabel* progressLabel() const { return progressLabel_; }
    LineProgressView* lineProgressView() const { return lineProgressView_; }
    QLabel* tapLabel() const { return tapLabel_; }
    RoundedView* lineView() const { return lineView_; }

    // From the stored reader settings when made; the display settings change the first two.
    int textSize = 16;
    int stateFontText = 1;
    QString colorMode;
    std::optional<BookModel> bookModel;
    std::vector<ChapterModel> chapterArr;
    std::int64_t currentIndex = 0;

    std::function<void()> openSumPopupAction;
    std::function<void(float)> onChangeProgressAction;
    std::function<void(const QString&)> copyAction;
    std::function<void(const QString&, const QString&, const QString&)> saveAndShareAction;
    std::function<void(const QString&)> shareTextAction;
    std::function<void(std::int64_t)> onChangeIndexAction;
    // A tap anywhere on the reader outside its buttons (the detail screen's full-screen switch).
    std::function<void()> tapAction;

    // Turns one page back (-1) or on (1) by pressing the chevron, so its rules hold (a throttle,
    // asking to summarise a chapter that is not summarised yet).
    void turnPage(int direction);
    // Shows page `index`, reports it (index and progress, on every call) and updates the page control.
    void scrollToChapter(std::int64_t index, bool animated);
    void goToPreviousChapter();
    void goToNextChapter();
    void syncIndexAfterScroll();
    void applyReadingMode(const QString& mode);
    void updateFullScreenLayout(bool fullScreen);
    void reloadPages();
    // The page shown for `index`, when it is in view.
    ChapterDetailCell* pageAt(std::int64_t index) const;

    // Collection.
    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    void didEndScrolling(CollectionView& view) override;
    // Pages.
    void copyText(const QString& text) override;
    void shareText(const QString& text) override;
    void saveAndShareIdea(const QString& idea) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchTaps(QObject* object);
    // A sideways wheel anywhere turns a page a notch, as the chevrons do (the strip turns them with
    // the wheel either way; the wheel over a page's text scrolls the text).
    bool wheelTurnsPage(QWheelEvent* event);
    // Taps and long presses anywhere on the reader (TapGesture).
    void setupTaps();
    void setupViews();
    void bindActions();

    CollectionView* detailCollectionView_;
    RoundedView* bottomView_;
    RoundedView* lineView_;
    QWidget* frameProgressView_;
    QLabel* progressLabel_;
    LineProgressView* lineProgressView_;
    PageControlView* pageControlView_;
    QLabel* tapLabel_;
    ConstraintPtr bottomHeight_, frameTop_, frameHeight_, labelHeight_, lineHeight_, tapTop_, tapHeight_;
    DisposeBag disposeBag_;
    TapGesture* tap_ = nullptr;
    int wheelRest_ = 0;  // angle delta not yet turned into a page
};

}  // namespace vireloom
