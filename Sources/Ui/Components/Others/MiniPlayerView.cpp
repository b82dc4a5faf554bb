/*
 * Builds a compact player card: a book thumbnail with the title and author drawn on it, chapter
 * and book text beside it, and play/pause and next buttons at the right. A transparent full-height
 * button covers everything left of the play frame. The constructor creates the children, styles
 * them, places them by hand, then binds taps. layoutViews runs again on every resize and after
 * configureMiniPlayer changes the texts. Taps reach the owner through tapAction and nextAction,
 * using the currentIndex and nextStep that configureMiniPlayer takes from the library's book. The
 * play/pause image follows the shared audio player's isPlaying stream.
 */
#include "MiniPlayerView.h"

#include <QLabel>
#include <QPointer>
#include <cmath>

#include "Components/Others/CoverTextColor.h"
#include "Components/Others/ElidedLabel.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/LineLimitedLabel.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/AppFonts.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"
#include "Rx/SharedSchedulers.h"
#include "Services/AudioPlayerService.h"
#include "Services/ModelManagerImpl.h"

namespace vireloom {

MiniPlayerView::MiniPlayerView(QWidget* parent)
    : QWidget(parent),
      containerView_(new RoundedView(this)),
      thumbBookView_(new ImageView(this)),
      nameBookLabel_(LineLimitedLabel::make(thumbBookView_, 3, colorOffWhite(), 6, FontStyle::Bold, Qt::AlignHCenter | Qt::AlignTop)),
      authorBookLabel_(LineLimitedLabel::make(thumbBookView_, 1, colorOffWhite(), 4, FontStyle::Regular, Qt::AlignHCenter | Qt::AlignBottom)),
      infoBookLabel_(new ElidedLabel(this)),
      chapterLabel_(new ElidedLabel(this)),
      nextButton_(new SymbolButton(this)),
      frameButtonView_(new RoundedView(this)),
      playPauseButton_(new SymbolButton(frameButtonView_)),
      button_(new SymbolButton(this)) {
    // setupViews comes first because layoutViews reads the fonts it sets (chapter and info heights
    // come from fontMetrics); taps are bound last, once every button exists.
    setupViews();
    layoutViews();
    bindControls();
}

MiniPlayerView::~MiniPlayerView() = default;

void MiniPlayerView::setupViews() {
    containerView_->setBackgroundColor(colorCream());
    setCornerRadius(containerView_, scaled(15));
    addShadow(containerView_);

    thumbBookView_->setImageNamed("book_sample_1");
    thumbBookView_->setContentMode(ImageView::ContentMode::aspectFit);
    // Book titles and authors are shown as plain text and never read as markup. The labels take no
    // mouse events, so a tap falls through to what is below them.
    for (QLabel* label : std::initializer_list<QLabel*>{nameBookLabel_, authorBookLabel_, infoBookLabel_, chapterLabel_}) {
        label->setTextFormat(Qt::PlainText);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    infoBookLabel_->setText("Unknown");
    infoBookLabel_->setFont(appFont(13, FontStyle::Regular));
    setTextColor(infoBookLabel_, colorTextGray());
    chapterLabel_->setText("Unknown");
    chapterLabel_->setFont(appFont(16, FontStyle::Regular));
    setTextColor(chapterLabel_, colorNearBlack());

    nextButton_->setSymbol(AppImage::named("ic_next"), scaledPx(40 * 0.6));
    frameButtonView_->setBackgroundColor(colorNearBlack());
    setCornerRadius(frameButtonView_, 25);
    setPlayPauseImage("ic_play");
    // A symbol size of 0 gives a valid 0x0 symbol area, so this button shows nothing. layoutViews
    // raises it over the card as the tap area that opens the player.
    button_->setSymbol(std::nullopt, 0);
    nameIconButton(nextButton_, "Next chapter");
    button_->setAccessibleName("Open player");
}

void MiniPlayerView::setPlayPauseImage(const QString& name) {
    playPauseImageName_ = name;
    // This overload also leaves a transparent background with no corner radius and enables the
    // button. playPauseImageName() reports the stored name.
    playPauseButton_->setSymbol(AppImage::named(name), scaledPx(35 * 0.6));
    // Only "ic_pause" is announced as "Pause"; any other name reads "Play".
    nameIconButton(playPauseButton_, name == "ic_pause" ? "Pause" : "Play");
}

void MiniPlayerView::layoutViews() {
    const int w = width();
    const int h = height();
    containerView_->setGeometry(0, 0, w, h);
    const int thumbW = scaledPx(35);
    const int thumbH = scaledPx(45);
    // The thumbnail is centred vertically: with h = 70 and thumbH = 45, its top is (70 - 45) / 2 =
    // 12.
    thumbBookView_->setGeometry(scaledPx(16), (h - thumbH) / 2, thumbW, thumbH);
    // The title and author are inset 3 px on each side of the thumbnail, hence x = 3 and width
    // thumbW - 6.
    const int nameW = std::max(0, thumbW - 6);
    authorBookLabel_->fit(nameW);
    const int authorH = authorBookLabel_->fontMetrics().height();
    // The author sits 4 px above the thumbnail's bottom: with thumbH 45 and authorH 12, authorTop
    // = 29.
    const int authorTop = thumbH - 4 - authorH;
    authorBookLabel_->setGeometry(3, authorTop, nameW, authorH);
    // The title's lines stay above the author.
    nameBookLabel_->fit(nameW, std::max(0, authorTop - 8));
    // The title starts 8 px from the top, and its height comes from the font the fit above chose.
    nameBookLabel_->setGeometry(3, 8, nameW, nameBookLabel_->heightForWidth(nameW));

    const int next = scaledPx(40);
    // The next button sits 12 px from the card's right edge.
    nextButton_->setGeometry(w - 12 - next, (h - next) / 2, next, next);
    // The play frame is a fixed 50 px square whose right edge is 57 px from the card's right. With
    // a 40 px next button, that leaves a 5 px gap between the two.
    frameButtonView_->setGeometry(w - 57 - 50, (h - 50) / 2, 50, 50);
    const int play = scaledPx(35);
    // The play/pause symbol is centred in the 50 px frame: a 35 px button gets offset (50 - 35) /
    // 2 = 7.
    playPauseButton_->setGeometry((50 - play) / 2, (50 - play) / 2, play, play);

    const QRect thumb = thumbBookView_->geometry();
    // QRect::right() is the last pixel column (left + width - 1), so +1 gives the thumbnail's end.
    // The text starts 16 after that.
    const int textX = thumb.right() + 1 + scaledPx(16);
    // The text column ends 8 before the play frame; on a card too narrow for this, the width
    // clamps to 0.
    const int textW = std::max(0, frameButtonView_->x() - scaledPx(8) - textX);
    const int chapterH = chapterLabel_->fontMetrics().height();
    // The chapter line sits 2.5 below the thumbnail's top. lround rounds half away from zero, so a
    // top of 12 gives y = 15.
    chapterLabel_->setGeometry(textX, static_cast<int>(std::lround(thumb.top() + 2.5)), textW, chapterH);
    const int infoH = infoBookLabel_->fontMetrics().height();
    // bottom() + 1 is the thumbnail's exclusive bottom. With 57, the info line ends at
    // lround(54.5) = 55.
    infoBookLabel_->setGeometry(textX, static_cast<int>(std::lround(thumb.bottom() + 1 - 2.5)) - infoH, textW, infoH);
    // The tap area spans the full height up to 5 px before the play frame. Raising it puts it
    // above the thumbnail and labels; the play and next buttons lie outside it.
    button_->setGeometry(0, 0, std::max(0, frameButtonView_->x() - 5), h);
    button_->raise();
}

void MiniPlayerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // All geometry is computed from width() and height(), so every resize must place the children
    // again.
    layoutViews();
}

void MiniPlayerView::bindControls() {
    // Each callback checks self first and does nothing once the view is gone.
    QPointer<MiniPlayerView> self(this);
    auto& player = AudioPlayerService::shared();
    player.isPlaying.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([self](bool playing) {
            if (self) self->setPlayPauseImage(playing ? "ic_pause" : "ic_play");
        })
        .disposed(disposeBag_);
    tapStream(playPauseButton_)
        .subscribe([self](const Unit&) {
            if (!self) return;
            auto& p = AudioPlayerService::shared();
            // When the chapter has audio, the button toggles the shared player. Otherwise it acts
            // like a tap on the card and opens currentIndex.
            if (self->isCheckAudio) {
                if (p.isPlaying.value()) p.pauseAudio();
                else p.playAudio();
            } else if (self->tapAction) {
                self->tapAction(self->currentIndex);
            }
        })
        .disposed(disposeBag_);
    tapStream(button_)
        .subscribe([self](const Unit&) {
            // A tap on the card asks the owner to open the current chapter.
            if (self && self->tapAction) self->tapAction(self->currentIndex);
        })
        .disposed(disposeBag_);
    // Next taps go through throttledTaps before reaching onNext.
    throttledTaps(tapStream(nextButton_))
        .subscribe([self](const Unit&) {
            if (self) self->onNext();
        })
        .disposed(disposeBag_);
}

void MiniPlayerView::onNext() {
    // nextStep and currentIndex come from the last configureMiniPlayer call that found the
    // chapter; before any such call, nextStep is openCurrent.
    switch (nextStep) {
    case ChapterPlaylist::NextStep::playNext:
        if (nextAction) nextAction();
        break;
    case ChapterPlaylist::NextStep::openNext:
        if (tapAction) tapAction(currentIndex + 1);
        break;
    case ChapterPlaylist::NextStep::openCurrent:
        if (tapAction) tapAction(currentIndex);
        break;
    }
}

void MiniPlayerView::configureMiniPlayer(const QString& chapterTitle, int index, const std::string& bookId) {
    // The chapter number shown is 1-based: index 2 shows "Chapter 3: …". It is set before the
    // lookup, so it shows even when the book is not found.
    chapterLabel_->setText("Chapter " + QString::number(index + 1) + ": " + chapterTitle);
    // The shared state store (what the library view model holds).
    ModelManagerImpl& store = ModelManagerImpl::shared();
    const auto stored = store.libraryPublisher.value().findShared(bookId);
    // With an unknown bookId, the other labels, the thumbnail and the playback state keep their
    // previous values.
    if (!stored) return;
    const BookModel& book = *stored;
    const QString title = QString::fromStdString(book.title);
    const QString author = QString::fromStdString(book.author);
    nameBookLabel_->setText(title);
    authorBookLabel_->setText(author);
    infoBookLabel_->setText(title + " • " + author);
    thumbBookView_->setImageNamed(QString::fromStdString(book.thumb));
    // The title and author, which are drawn over the cover, take the colour coverTextColor gives
    // for this thumbnail, with off-white passed as the second argument.
    for (QLabel* label : std::initializer_list<QLabel*>{nameBookLabel_, authorBookLabel_})
        setTextColor(label, coverTextColor(QString::fromStdString(book.thumb), colorOffWhite()));
    // Placed again because the new title and author change how the labels fit the thumbnail.
    layoutViews();

    const int count = static_cast<int>(book.chapters.size());
    if (index < 0 || index >= count) return;  // the playlist is this same list; never past its end
    // An index outside the chapters returns above, so isCheckAudio, countArr, currentIndex and
    // nextStep then keep their previous values.
    isCheckAudio = ChapterPlaylist::hasAudio(book.chapters[index]);
    countArr = count;
    currentIndex = index;
    ChapterPlaylist::recordProgress(book, index);
    nextStep = ChapterPlaylist::nextStep(book, index);
}

}  // namespace vireloom
