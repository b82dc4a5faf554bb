/*
 * Shows one chapter per page in a horizontal collection whose own scrolling is off, so pages
 * change only through scrollToChapter. The chevrons reach it through their throttled handlers, and
 * the keys and the wheel reach it by clicking those chevrons. Below the pages, a bottom strip
 * holds a divider, a progress frame that updateFullScreenLayout grows from zero height, the page
 * control and a hint, all placed by stored constraints. An application-wide key filter, plus this
 * view's own event filter installed on every descendant widget, turns keys, sideways wheel
 * notches, taps and long presses into page turns, tapAction or context menus. The view is the
 * collection's data source and delegate, and it relays the pages' copy and share requests to
 * callbacks.
 */
#include "ReadDetailView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <memory>

#include "Components/Others/LineProgressView.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/CollectionView.h"
#include "Framework/DesktopScrollInput.h"
#include "Framework/FlowLayout.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapGesture.h"
#include "Framework/TapStream.h"
#include "Rx/SharedSchedulers.h"
#include "Services/UserDefaultService.h"
#include "ViewModels/ReaderPaging.h"
#include "Views/Detail/PageControlView.h"
#include "Views/Detail/ReadingMode.h"

namespace vireloom {

namespace {
const QString kCellId = "ChapterDetailCell";
// This is the length of the full-screen constraint animation, and also the delay before the pages
// are laid out again.
constexpr double kLayoutSeconds = 0.4;
// One standard wheel step in Qt angle-delta units, and the amount needed for one page turn.
constexpr int kWheelNotch = 120;

// Only editable text fields keep the arrow keys; read-only fields let them turn pages.
bool typesText(const QWidget* w) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    return false;
}

// The page keys, wherever the keyboard focus is in the reader's window, while nothing covers the
// reader (a sheet or popup over it takes its own keys).
class PageKeys : public QObject {
public:
    // Filters the events of every object in the application. As a child of the reader, it is
    // deleted with it, and Qt then removes the filter.
    explicit PageKeys(ReadDetailView* reader) : QObject(reader), reader_(reader) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* receiver = qobject_cast<QWidget*>(watched);
        // Keys aimed at another window, at a hidden reader or at an editable field pass through
        // untouched.
        if (!receiver || receiver->window() != reader_->window() || !reader_->isVisible() || typesText(receiver))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Any modifier other than the keypad flag lets the key through, so Shift+Right keeps its
        // own meaning while the keypad arrows still turn pages.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        int direction = 0;
        switch (key->key()) {
            case Qt::Key_Left:
            case Qt::Key_PageUp: direction = -1; break;
            case Qt::Key_Right:
            case Qt::Key_PageDown: direction = 1; break;
            default: return false;
        }
        // The widget at the reader's centre must be the reader or inside it. A sheet or popup
        // covering that point receives the key instead.
        QWidget* top = reader_->window();
        QWidget* hit = top->childAt(reader_->mapTo(top, reader_->rect().center()));
        if (hit != reader_ && !reader_->isAncestorOf(hit)) return false;
        // Consuming the key stops the focused widget from also acting on it.
        reader_->turnPage(direction);
        return true;
    }

private:
    ReadDetailView* reader_;
};
}  // namespace

ReadDetailView::ReadDetailView(QWidget* parent)
    : QWidget(parent),
      detailCollectionView_(nullptr),
      bottomView_(new RoundedView(this)),
      lineView_(new RoundedView(bottomView_)),
      frameProgressView_(new QWidget(bottomView_)),
      progressLabel_(new QLabel(frameProgressView_)),
      lineProgressView_(new LineProgressView(frameProgressView_)),
      pageControlView_(new PageControlView(bottomView_)),
      tapLabel_(new QLabel(bottomView_)) {
    // The initial text size, font and colour mode come from the stored reader options, before any
    // page is built.
    const ReadOptionModel options = UserDefaultService::shared().readOption();
    textSize = static_cast<int>(options.textSize);
    stateFontText = static_cast<int>(options.textFont);
    colorMode = QString::fromStdString(options.bgColor);

    auto layout = std::make_shared<FlowLayout>();
    layout->setScrollDirection(ScrollDirection::horizontal);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    QPointer<ReadDetailView> self(this);
    // Each item is as wide as the reader and as tall as the space offered, so one chapter fills a
    // page. Once the view is gone, the item falls back to the offered size.
    layout->setItemSizeProvider([self](int, QSizeF available) {
        return self ? QSizeF(self->width(), available.height()) : available;
    });
    detailCollectionView_ = new CollectionView(layout, this);
    detailCollectionView_->registerCell<ChapterDetailCell>(kCellId);
    // With scrolling off, the user cannot drag between pages; only code moves them.
    detailCollectionView_->setScrollEnabled(false);
    detailCollectionView_->setPagingEnabled(true);
    detailCollectionView_->setContentInset({});
    detailCollectionView_->setDataSource(this);
    detailCollectionView_->setDelegate(this);
    setupViews();
    bindActions();
    setupTaps();
    // Parented to this view, so it lives exactly as long as the view.
    new PageKeys(this);
    // The wheel over the strip turns the pages either way, as its chevrons do.
    DesktopScrollInput::Target strip;
    // The strip reports the page index as its offset on both axes, from 0 to the last chapter. For
    // example, with 5 chapters the range is 0 to 4; with none it is 0 to 0. A wheel step calls
    // turnPage, and setOffset ignores its argument, so nothing moves directly.
    strip.offset = [this] { return QPointF(currentIndex, currentIndex); };
    strip.minOffset = [] { return QPointF(0, 0); };
    strip.maxOffset = [this] {
        const double last = std::max(0.0, static_cast<double>(chapterArr.size()) - 1);
        return QPointF(last, last);
    };
    strip.setOffset = [](QPointF) {};
    strip.pages = [] { return true; };
    strip.wheelPage = [this](int direction) { turnPage(direction); };
    strip.drag = false;
    new DesktopScrollInput(bottomView_, std::move(strip));
}

void ReadDetailView::turnPage(int direction) {
    // Only the sign matters, so -3 turns a single page back, and 0 does nothing.
    if (direction < 0) pageControlView_->backButton()->click();
    else if (direction > 0) pageControlView_->nextButton()->click();
}

bool ReadDetailView::wheelTurnsPage(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // Mostly vertical motion is left alone so that the page text can scroll.
    if (std::abs(delta.x()) <= std::abs(delta.y())) return false;
    // Left (a positive angle) goes back.
    wheelRest_ += delta.x();
    // Partial deltas add up across events. For example, deltas of 50, 50 and 40 reach 140, giving
    // one notch (a turn back) with 20 kept. Integer division truncates toward zero, so a negative
    // remainder is kept in the same way.
    const int notches = wheelRest_ / kWheelNotch;
    wheelRest_ -= notches * kWheelNotch;
    if (notches != 0) turnPage(notches > 0 ? -1 : 1);
    // The event is consumed even without a full notch, so small sideways motion never reaches the
    // widget below.
    event->accept();
    return true;
}

// Installs this view as a filter on the object and, recursively, on each widget descendant.
// ChildAdded in eventFilter extends this to widgets added later.
void ReadDetailView::watchTaps(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType()) watchTaps(child);
}

bool ReadDetailView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        // The new child is watched at once, so its own later children also raise ChildAdded here.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) watchTaps(child);
        return QWidget::eventFilter(watched, event);
    }
    // A menu opened from the page is a window of its own: picking its items is no tap on the page.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events for another window, such as an open context menu, pass through unobserved.
    if (!widget || widget->window() != window()) return QWidget::eventFilter(watched, event);
    const auto type = event->type();
    // A sideways wheel turn is consumed here; every other wheel event continues to its target.
    if (type == QEvent::Wheel && wheelTurnsPage(static_cast<QWheelEvent*>(event))) return true;
    // Mouse events are only fed to the gesture recogniser and are still delivered, so buttons and
    // text selection keep working.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove ||
        type == QEvent::MouseButtonRelease)
        tap_->feed(widget, static_cast<QMouseEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

void ReadDetailView::setupTaps() {
    tap_ = new TapGesture(this);
    // A tap outside the buttons (they take their own).
    tap_->onTap([this](QWidget* pressed, QPoint) {
        // Walks up from the pressed widget to the reader. A button anywhere on that path handles
        // the tap itself, so tapAction is skipped.
        for (QWidget* w = pressed; w && w != this; w = w->parentWidget())
            if (qobject_cast<QAbstractButton*>(w)) return;
        if (tapAction) tapAction();
    });
    // Press and hold opens the menu of what is under the pointer, as a right click does.
    tap_->onLongPress([](QWidget* pressed, QPoint local, QPoint global) {
        // Sends a mouse-reason context-menu event to the pressed widget at the press point, so it
        // opens the same menu a right click would.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, local, global);
        QCoreApplication::sendEvent(pressed, &menuEvent);
    });
    // Watching starts only after tap_ exists, because eventFilter feeds tap_ without checking it
    // for null.
    watchTaps(this);
}

void ReadDetailView::setupViews() {
    lineView_->setBackgroundColor(colorLightGray());
    bottomView_->setBackgroundColor(colorCream());
    tapLabel_->setTextFormat(Qt::PlainText);
    tapLabel_->setText("tap to enter reading mode");
    tapLabel_->setFont(appFont(14, FontStyle::Italic));
    setTextColor(tapLabel_, colorDimGray());
    progressLabel_->setTextFormat(Qt::PlainText);
    progressLabel_->setFont(appFont(16, FontStyle::Regular));
    setTextColor(progressLabel_, colorDimGray());
    // The progress frame ignores the mouse, so presses reach the widgets underneath it.
    frameProgressView_->setAttribute(Qt::WA_TransparentForMouseEvents);

    Anchors(detailCollectionView_).top(topOf(this));
    Anchors(detailCollectionView_).horizontalEdges(this);
    Anchors(detailCollectionView_).bottom(topOf(bottomView_));
    Anchors(bottomView_).horizontalEdges(this);
    Anchors(bottomView_).bottom(bottomOf(this));
    // The constraints kept here are the ones updateFullScreenLayout animates. The frame, label and
    // bar start at zero height, so they are hidden outside full screen.
    bottomHeight_ = Anchors(bottomView_).height(80);
    Anchors(lineView_).top(topOf(bottomView_));
    Anchors(lineView_).horizontalEdges(bottomView_);
    Anchors(lineView_).height(1);
    frameTop_ = Anchors(frameProgressView_).top(topOf(bottomView_));
    Anchors(frameProgressView_).horizontalEdges(bottomView_);
    frameHeight_ = Anchors(frameProgressView_).height(0);
    Anchors(progressLabel_).top(topOf(frameProgressView_));
    Anchors(progressLabel_).left(leftOf(frameProgressView_), 16);
    Anchors(progressLabel_).right(rightOf(frameProgressView_), -16);
    labelHeight_ = Anchors(progressLabel_).height(0);
    Anchors(lineProgressView_).top(bottomOf(progressLabel_), 5);
    Anchors(lineProgressView_).horizontalEdges(frameProgressView_, scaled(16));
    lineHeight_ = Anchors(lineProgressView_).height(0);
    Anchors(pageControlView_).centerX(centerXOf(bottomView_));
    Anchors(pageControlView_).top(bottomOf(frameProgressView_), 16);
    Anchors(tapLabel_).centerX(centerXOf(bottomView_));
    tapTop_ = Anchors(tapLabel_).top(bottomOf(pageControlView_), 8);
    tapHeight_ = Anchors(tapLabel_).height(17);
    // Raised so the divider draws above the strip's later-created children.
    lineView_->raise();
}

void ReadDetailView::bindActions() {
    QPointer<ReadDetailView> self(this);
    // Chevron clicks reach the chapter methods only through these throttled streams. The QPointer
    // drops taps that arrive after the view is gone.
    throttledTaps(tapStream(pageControlView_->backButton()))
        .subscribe([self](const Unit&) {
            if (self) self->goToPreviousChapter();
        })
        .disposed(disposeBag_);
    throttledTaps(tapStream(pageControlView_->nextButton()))
        .subscribe([self](const Unit&) {
            if (self) self->goToNextChapter();
        })
        .disposed(disposeBag_);
}

void ReadDetailView::reloadPages() { detailCollectionView_->reloadData(); }

void ReadDetailView::scrollToChapter(std::int64_t index, bool animated) {
    currentIndex = index;
    if (onChangeIndexAction) onChangeIndexAction(currentIndex);
    if (onChangeProgressAction) onChangeProgressAction(static_cast<float>(currentIndex));
    // Programmatic scrolls land on the item, not on a drag's page.
    detailCollectionView_->setPagingEnabled(false);
    // An index out of range is still stored, reported and shown in the label, but no scroll is
    // attempted.
    if (currentIndex >= 0 && currentIndex < detailCollectionView_->numberOfItems())
        detailCollectionView_->scrollToItem(static_cast<int>(currentIndex), ScrollPosition::centeredHorizontally, animated);
    detailCollectionView_->setPagingEnabled(true);
    pageControlView_->countLabel()->setText(QString::fromStdString(ReaderPaging::pageText(currentIndex, chapterArr.size())));
    setViewAlpha(pageControlView_->backButton(), ReaderPaging::backAlpha(currentIndex));
    setViewAlpha(pageControlView_->nextButton(), ReaderPaging::nextAlpha(currentIndex, chapterArr));
}

void ReadDetailView::goToPreviousChapter() {
    // On the first page nothing is reported or scrolled.
    if (currentIndex <= 0) return;
    currentIndex -= 1;
    scrollToChapter(currentIndex, true);
}

void ReadDetailView::goToNextChapter() {
    // ReaderPaging decides from the index and the chapters whether to stop, advance, or ask the
    // owner to summarise first. In that last case the index stays where it is.
    switch (ReaderPaging::nextStep(currentIndex, chapterArr)) {
        case ReaderPaging::NextStep::none:
            return;
        case ReaderPaging::NextStep::advance:
            currentIndex += 1;
            scrollToChapter(currentIndex, true);
            return;
        case ReaderPaging::NextStep::askToSummarise:
            if (openSumPopupAction) openSumPopupAction();
            return;
    }
}

void ReadDetailView::syncIndexAfterScroll() {
    const double pageWidth = detailCollectionView_->width();
    // A zero width is skipped to avoid dividing by zero.
    if (pageWidth <= 0) return;
    // Truncation rounds a partial offset down. For example, offset 1500 with width 400 gives page
    // 3.
    currentIndex = static_cast<std::int64_t>(detailCollectionView_->contentOffset().x() / pageWidth);
    scrollToChapter(currentIndex, true);
}

void ReadDetailView::applyReadingMode(const QString& mode) {
    // These two recolour themselves even for an unknown mode; the strip recolours only for a known
    // one.
    pageControlView_->applyReadingMode(mode);
    lineProgressView_->applyReadingMode(mode);
    if (const ReaderTheme* theme = readerThemeOrLog(mode)) {
        // Only a real mode is kept: the reloaded pages make new key-idea boxes, which a name that
        // is no mode would leave in their first colours.
        colorMode = mode;
        setTextColor(tapLabel_, theme->secondaryText);
        setTextColor(progressLabel_, theme->secondaryText);
        lineView_->setBackgroundColor(theme->divider);
        bottomView_->setBackgroundColor(theme->page);
    }
    // Pages are rebuilt in every case, so each visible cell picks up colorMode through
    // cellForItem.
    reloadPages();
}

void ReadDetailView::updateFullScreenLayout(bool fullScreen) {
    // At least 21 points, and tall enough for the descenders of "completed" above the bar.
    const double labelHeight = std::max(21, progressLabel_->fontMetrics().height());
    // All seven constants animate together. For example, in full screen with a 19-pixel font line,
    // the label gets 21, the frame 31, the bar 5 and the strip 150, and the hint collapses to
    // zero. Outside full screen, the strip is back to 80 and the hint is 17 high, 8 below the page
    // control.
    for (auto [constraint, value] : {std::pair{lineHeight_, fullScreen ? 5.0 : 0.0},
                                     {bottomHeight_, fullScreen ? 150.0 : 80.0},
                                     {frameHeight_, fullScreen ? labelHeight + 10.0 : 0.0},
                                     {frameTop_, fullScreen ? 16.0 : 0.0},
                                     {labelHeight_, fullScreen ? labelHeight : 0.0},
                                     {tapTop_, fullScreen ? 0.0 : 8.0},
                                     {tapHeight_, fullScreen ? 0.0 : 17.0}})
        constraint->animateConstant(value, kLayoutSeconds);
    QPointer<ReadDetailView> self(this);
    // The pages take their new size once the strip has moved.
    sharedSchedulers().main->scheduleAfter(kLayoutSeconds, [self] {
        if (!self) return;
        // Invalidating first makes the flow layout ask again for item sizes, which then take the
        // collection's new height.
        self->detailCollectionView_->collectionLayout()->invalidate();
        self->reloadPages();
    });
}

ChapterDetailCell* ReadDetailView::pageAt(std::int64_t index) const {
    // qobject_cast yields null for any cell that is not a ChapterDetailCell.
    return qobject_cast<ChapterDetailCell*>(detailCollectionView_->cellForItem(static_cast<int>(index)));
}

int ReadDetailView::numberOfItems(CollectionView&) { return static_cast<int>(chapterArr.size()); }

CollectionViewCell* ReadDetailView::cellForItem(CollectionView& view, int index) {
    CollectionViewCell* dequeued = view.dequeueReusableCell(kCellId, index);
    auto* page = qobject_cast<ChapterDetailCell*>(dequeued);
    // A cell of another type is returned unconfigured rather than dropped.
    if (!page) return dequeued;
    std::optional<std::string> bookId;
    if (bookModel) bookId = bookModel->id;
    // Chapters are numbered from 1 for display, and the book id stays unset when no book is
    // loaded.
    page->configureChapterCell(chapterArr[static_cast<std::size_t>(index)], index + 1, bookId);
    page->applyChapterFonts(textSize, stateFontText);
    // Every reused cell gets its fonts, delegate, scroll position and colours set again, so
    // nothing from its previous chapter carries over.
    page->delegate = this;
    page->scrollToTop();
    page->applyReaderColorMode(colorMode);
    return page;
}

void ReadDetailView::didEndScrolling(CollectionView&) {
    // Pages are not dragged, and the rest of a programmatic scroll must not report the page again.
}

void ReadDetailView::copyText(const QString& text) {
    if (copyAction) copyAction(text);
}

void ReadDetailView::shareText(const QString& text) {
    if (shareTextAction) shareTextAction(text);
}

void ReadDetailView::saveAndShareIdea(const QString& idea) {
    // Without a book there is no title or author to send, so the idea is dropped.
    if (!bookModel) return;
    if (saveAndShareAction)
        saveAndShareAction(QString::fromStdString(bookModel->title), QString::fromStdString(bookModel->author), idea);
}

}  // namespace vireloom
