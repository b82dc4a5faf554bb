/*
 * Stacks the listen mode from the bottom up: the player panel at the bottom, the two-line title
 * above it, the chapter count above that, and the cover view taking whatever height is left at the
 * top. changeChapter is the one path for switching chapters. It sets currentIndex, calls the
 * owner's callbacks, hands the chapter list to the shared playlist, shows either the generate bar
 * or the audio controls, and dims the arrows. Arrow taps, the end of playback and reading-mode
 * changes all reach this view through bind, which the constructor calls once.
 */
#include "ListenDetailView.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>

#include "AppValues.h"
#include "Components/Others/LineLimitedLabel.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Managers/MiniPlayerManager.h"
#include "Rx/SharedSchedulers.h"
#include "Services/AudioPlayerService.h"
#include "Services/ChapterPlaylist.h"
#include "Services/ModelManagerImpl.h"
#include "Views/Audio/AudioChapterDetailView.h"
#include "Views/Audio/AudioControlView.h"
#include "Views/Audio/AudioPlayerView.h"
#include "Views/Audio/GenAudioView.h"

namespace vireloom {

namespace {
// Dimmed buttons stay tappable: only their look changes. A fresh effect each time, as an effect
// keeps drawing the widget as it was when first drawn.
void setAlpha(QWidget* w, double alpha) {
    // At full opacity the effect is removed rather than set to 1, so the widget draws without an
    // effect.
    if (alpha >= 1.0) {
        w->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(w);
    effect->setOpacity(alpha);
    w->setGraphicsEffect(effect);
}
}  // namespace

ListenDetailView::ListenDetailView(QWidget* parent)
    : QWidget(parent),
      audioChapterDetailView_(new AudioChapterDetailView(this)),
      audioPlayerView_(new AudioPlayerView(this)),
      countChapterLabel_(new QLabel(this)),
      titleBookLabel_(LineLimitedLabel::make(this, 2, colorNearBlack(), 16, FontStyle::Bold, Qt::AlignCenter)) {
    countChapterLabel_->setFont(appFont(15, FontStyle::Bold));
    countChapterLabel_->setAlignment(Qt::AlignCenter);
    setTextColor(countChapterLabel_, colorDimGray());
    countChapterLabel_->setText("Chapter 0 of 0");
    // Two lines of the chapter's title at most; a longer one ends in "…" after its last whole word.
    titleBookLabel_->setText("Title");
    countChapterLabel_->setTextFormat(Qt::PlainText);
    // bind runs last because it assigns actions on the child views created above.
    bind();
}

void ListenDetailView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

void ListenDetailView::layoutViews() {
    const bool longScreen = AppValues::isLongScreen();
    const int w = width();
    const int panelH = audioPlayerView_->sizeHint().height();
    audioPlayerView_->setGeometry(16, height() - panelH, std::max(0, w - 32), panelH);
    // Long screens leave a 30 gap above the panel, others 5. For example, with a height of 800 and
    // a panel of 200, the panel starts at 600 and the title ends at 570 or 595.
    const int titleBottom = audioPlayerView_->y() - (longScreen ? 30 : 5);
    titleBookLabel_->setGeometry(16, titleBottom - 50, std::max(0, w - 32), 50);
    titleBookLabel_->fit(titleBookLabel_->width(), titleBookLabel_->height());
    const int countH = countChapterLabel_->sizeHint().height();
    countChapterLabel_->setGeometry(16, titleBookLabel_->y() - 5 - countH, std::max(0, w - 32), countH);
    const int headerBottom = countChapterLabel_->y() - (longScreen ? 15 : 5);
    // The cover takes the remainder; std::max keeps its height at 0 rather than negative when the
    // window is too short.
    audioChapterDetailView_->setGeometry(0, 0, w, std::max(0, headerBottom));
}

int ListenDetailView::leastHeight() const {
    // A cover of 100 keeps its title and author legible and lets a 629-pixel window (a 1280×720 screen
    // with two panels) show the reader whole.
    constexpr int kLeastCover = 100, kTitle = 50, kGap = 5;
    // This sum mirrors layoutViews with the compact gaps of 5: cover, gap, count, gap, title, gap,
    // panel.
    return kLeastCover + kGap + countChapterLabel_->sizeHint().height() + kGap + kTitle + kGap +
           audioPlayerView_->sizeHint().height();
}

void ListenDetailView::bind() {
    QPointer<ListenDetailView> self(this);
    // Each action holds a QPointer, so a tap that arrives after this view is gone does nothing.
    audioPlayerView_->backAction = [self] {
        if (self) self->showPreviousChapter();
    };
    audioPlayerView_->nextAction = [self] {
        if (self) self->showNextChapter();
    };
    audioPlayerView_->genAudioAction = [self] {
        if (self && self->genAudioAction) self->genAudioAction();
    };
    // Play/pause talks straight to the shared player, toggling on its current isPlaying value.
    audioPlayerView_->playPauseAction = [] {
        auto& player = AudioPlayerService::shared();
        if (player.isPlaying.value()) player.pauseAudio();
        else player.playAudio();
    };
    // The finish signal is moved to the main scheduler before touching widgets; its string payload
    // is ignored.
    AudioPlayerService::shared()
        .didFinish.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([self](const std::string&) {
            if (self) self->followPlaybackFinished();
        })
        .disposed(disposeBag_);
    observeReadingMode(ModelManagerImpl::shared(), this, [this](const QString& mode) { applyReadingMode(mode); })
        .disposed(disposeBag_);
}

void ListenDetailView::changeChapter(int index, bool autoPlay) {
    // Without a book nothing changes, not even currentIndex.
    if (!bookModel) return;
    // No caller passes an index outside the list; one that does changes nothing.
    if (index < 0 || index >= static_cast<int>(chapterArr.size())) return;
    currentIndex = index;
    const ChapterModel chapter = chapterArr[index];
    if (onChangeIndexAction) onChangeIndexAction(index);
    // The progress callback receives the chapter index as a float, not a fraction.
    if (onChangeProgressAction) onChangeProgressAction(static_cast<float>(index));

    MiniPlayerManager::shared();  // the card follows the playlist from now on
    ChapterPlaylist::shared().chooseChapter(bookModel->id, chapterArr, index, autoPlay);

    // Index 0 always shows "Intro", whatever that chapter's title is.
    titleBookLabel_->setText(index == 0 ? QString("Intro") : QString::fromStdString(chapter.title));
    titleBookLabel_->fit(titleBookLabel_->width(), titleBookLabel_->height());
    const bool hasAudio = ChapterPlaylist::hasAudio(chapter);
    // Exactly one of the two bars is visible, chosen by whether the chapter has audio.
    audioPlayerView_->genAudioView()->setVisible(!hasAudio);
    audioPlayerView_->audioControlView()->setVisible(hasAudio);
    const int count = static_cast<int>(chapterArr.size());
    // For example, index 2 of 10 chapters reads "Page 3 of 10".
    countChapterLabel_->setText("Page " + QString::number(index + 1) + " of " + QString::number(count));
    // The back arrow dims only on the first chapter. Dimmed arrows still take taps, so a tap on a
    // dimmed next arrow can still open the popup.
    setButtonAlphas(index == 0 ? 0.4 : 1.0, ChapterPlaylist::nextChapterIsOpen(chapterArr, index) ? 1.0 : 0.4);
}

void ListenDetailView::setButtonAlphas(double back, double next) {
    auto* control = audioPlayerView_->audioControlView();
    auto* generate = audioPlayerView_->genAudioView();
    // Both bars' arrows are set, so the hidden bar already looks right when it is shown.
    for (QWidget* b : {static_cast<QWidget*>(control->backButton()), static_cast<QWidget*>(generate->backButton())})
        setAlpha(b, back);
    for (QWidget* b : {static_cast<QWidget*>(control->nextButton()), static_cast<QWidget*>(generate->nextButton())})
        setAlpha(b, next);
}

void ListenDetailView::showPreviousChapter() {
    // On the first chapter the back arrow does nothing.
    if (currentIndex <= 0) return;
    currentIndex -= 1;
    changeChapter(currentIndex, true);
}

void ListenDetailView::showNextChapter() {
    // On the last chapter the next arrow does nothing, and no popup opens.
    if (currentIndex >= static_cast<int>(chapterArr.size()) - 1) return;
    if (ChapterPlaylist::nextChapterIsOpen(chapterArr, currentIndex)) {
        currentIndex += 1;
        changeChapter(currentIndex, true);
    } else if (openSumPopupAction) {
        openSumPopupAction();
    }
}

void ListenDetailView::followPlaybackFinished() {
    // The end of playback moves on only when the next chapter is open, so it never opens the
    // popup.
    if (ChapterPlaylist::nextChapterIsOpen(chapterArr, currentIndex)) showNextChapter();
}

void ListenDetailView::applyReadingMode(const QString& mode) {
    const ReaderTheme* theme = readerThemeNamed(mode);
    // An unknown mode name leaves the current colours as they are.
    if (!theme) return;
    setTextColor(countChapterLabel_, theme->secondaryText);
    setTextColor(titleBookLabel_, theme->text);
}

}  // namespace vireloom
