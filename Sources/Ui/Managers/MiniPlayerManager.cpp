/*
 * A shared manager that follows ChapterPlaylist: when a chapter is about to play it makes the mini
 * player card if needed, configures it, publishes now-playing information with rendered artwork,
 * installs remote command targets once and starts a refresh timer; when playback stops it undoes
 * all of that. The card is an overlay of the first window, below presented screens, but is moved
 * into whichever screen view asks for it and pinned to that view's bottom by a PinToScreenBottom,
 * stacked under the screen's popups and tour layers. Callbacks hold a weak copy of alive_ and do
 * nothing once it has expired. cardScreens_ remembers every screen that asked for the card, so
 * when presentations change the card goes back to the top screen if it is one of them.
 */
#include "MiniPlayerManager.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <filesystem>

#include "Components/Others/CoverTextColor.h"
#include "Framework/ScreenFactory.h"
#include "Components/Others/MiniPlayerView.h"
#include "Desktop/MprisNowPlaying.h"
#include "Extensions/AppFonts.h"
#include "Framework/EscapeKey.h"
#include "Framework/NavigationController.h"
#include "Framework/ViewController.h"
#include "Framework/Window.h"
#include "Io/AppPaths.h"
#include "Platform/NowPlayingInfoCenter.h"
#include "Platform/RemoteCommandCenter.h"
#include "Platform/SharedInstance.h"
#include "Rx/RepeatingTimer.h"
#include "Rx/SharedSchedulers.h"
#include "Services/AudioPlayerService.h"
#include "Services/ChapterPlaylist.h"
#include "Services/ModelManagerImpl.h"

namespace vireloom {

namespace fs = std::filesystem;

namespace {

// Keeps the card 20 in from the sides of the screen it lies in, 65 high, 33 above the screen's bottom
// (the window's). When the screen's view is taken out of the window, the card goes back to the window,
// hidden, until a screen shows it again.
class PinToScreenBottom : public QObject {
public:
    // Parented to the card, so it dies with the card; placeCard and clearPlayer also delete it
    // before replacing it.
    PinToScreenBottom(QWidget* card, QWidget* screen, Window* window)
        : QObject(card), card_(card), screen_(screen), window_(window) {
        screen->installEventFilter(this);
        place();
    }
    ~PinToScreenBottom() override {
        // The screen is held by QPointer, so a screen already destroyed is skipped.
        if (screen_) screen_->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the watched screen's events matter, and false lets the screen handle each one as
        // usual.
        if (watched != screen_) return false;
        if (event->type() == QEvent::Resize) place();
        // Only a parent change that leaves the screen with no parent sends the card back; a screen
        // moved into another parent keeps it.
        if (event->type() == QEvent::ParentChange && !screen_->parentWidget()) leaveScreen();
        return false;
    }

private:
    // Example: a 390x844 screen puts the card at x 20, y 746, 350 wide and 65 high.
    void place() { card_->setGeometry(20, screen_->height() - 33 - 65, screen_->width() - 40, 65); }
    void leaveScreen() {
        card_->hide();
        card_->setParent(window_);
        // deleteLater because this runs inside the helper's own eventFilter.
        deleteLater();
    }
    QWidget* card_;
    QPointer<QWidget> screen_;
    QPointer<Window> window_;
};

}  // namespace

MiniPlayerManager& MiniPlayerManager::shared() {
    // The slot is allocated on the heap and never deleted, so it survives static destruction at
    // exit.
    static auto& slot = *new SharedInstance<MiniPlayerManager>();
    return *slot.get();
}

MiniPlayerManager::MiniPlayerManager() {
    auto& playlist = ChapterPlaylist::shared();
    // Copied as a weak pointer so the callbacks can tell whether the manager still exists.
    std::weak_ptr<bool> alive = alive_;
    playlist.chapterWillPlay.subscribe([this, alive](int index) {
        if (!alive.expired()) showChapter(index);
    }).disposed(playlistBag_);
    playlist.didStop.subscribe([this, alive](const Unit&) {
        if (!alive.expired()) clearPlayer();
    }).disposed(playlistBag_);
}

// Disposing the timer stops any pending refresh that would call into this object.
MiniPlayerManager::~MiniPlayerManager() { timer.dispose(); }

std::optional<BookModel> MiniPlayerManager::libraryBook() const {
    // Looks the playlist's book up in the current library snapshot and returns a copy; a book not
    // in the library gives nullopt.
    const std::string id = ChapterPlaylist::shared().idBook();
    if (const auto book = ModelManagerImpl::shared().libraryPublisher.value().findShared(id)) return *book;
    return std::nullopt;
}

void MiniPlayerManager::showChapter(int index) {
    const auto& playlist = ChapterPlaylist::shared();
    // An index outside the playlist is ignored.
    if (index < 0 || index >= static_cast<int>(playlist.playlist.size())) return;
    const ChapterModel& chapter = playlist.playlist[index];
    if (!miniMusicPlayerView_) showMiniPlayer();
    // showMiniPlayer makes nothing when there is no window, so the card is checked again.
    if (!miniMusicPlayerView_) return;
    miniMusicPlayerView_->configureMiniPlayer(QString::fromStdString(chapter.title), index, playlist.idBook());
    // Configuring stores the progress, which republishes the library.
    if (auto book = libraryBook()) {
        // Without a library book, no now-playing record, remote commands or timer are set up.
        updateNowPlaying(book->title, chapter.title, book->thumb);
        setupRemoteCommands();
        startNowPlayingTimer();
    }
}

void MiniPlayerManager::stopMiniPlayer() { ChapterPlaylist::shared().stopMiniPlayer(); }

void MiniPlayerManager::clearPlayer() {
    // Disposed and reset, so a later startNowPlayingTimer starts from an empty timer.
    timer.dispose();
    timer = Disposable();
    NowPlayingInfoCenter::shared().nowPlayingInfo.accept(std::nullopt);
    auto& commands = RemoteCommandCenter::shared();
    for (RemoteCommand* c : {&commands.playCommand, &commands.pauseCommand, &commands.stopCommand,
                             &commands.nextTrackCommand, &commands.previousTrackCommand})
        c->removeAllTargets();
    // Cleared so the next chapter installs the targets again.
    commandCenterConfigured = false;
    if (miniMusicPlayerView_) {
        // Deleting the pin first takes its filter off the screen, so removing the card cannot
        // route it back to the window through leaveScreen.
        delete pin_.data();
        if (cardWindow_) cardWindow_->removeOverlayView(miniMusicPlayerView_);
        // deleteLater rather than delete, since this can run from the card's own callbacks.
        miniMusicPlayerView_->deleteLater();
        miniMusicPlayerView_ = nullptr;
    }
}

void MiniPlayerManager::showMiniPlayer() {
    if (miniMusicPlayerView_) return;
    const auto windows = Window::windows();
    if (windows.empty()) return;
    // The first window in creation order, not the key window.
    Window* window = windows.front();
    auto* view = new MiniPlayerView();
    // Hidden before it is added, so addOverlayView keeps it hidden.
    view->hide();
    window->addOverlayView(view, Window::OverlayLevel::belowPresentedScreens);
    cardWindow_ = window;
    // Until a screen shows it, the card waits, hidden, at the window's bottom.
    pin_ = new PinToScreenBottom(view, window, window);
    std::weak_ptr<bool> alive = alive_;
    view->nextAction = [alive] {
        if (!alive.expired()) ChapterPlaylist::shared().playNextChapter();
    };
    view->tapAction = [this, alive](int index) {
        if (alive.expired()) return;
        if (auto book = libraryBook()) openDetailFromMiniPlayer(*book, index);
    };
    miniMusicPlayerView_ = view;
    // The card is the connection's context, so the connection ends when the card is deleted.
    QObject::connect(window, &Window::presentationsChanged, view, [this, alive] {
        if (!alive.expired()) returnCardToUncoveredScreen();
    });
    // A screen that asked for the card before there was one (Search, before its tour's chapter
    // played) gets it now, as does a screen that shows it and is the one a person sees.
    placeCard();
    returnCardToUncoveredScreen();
}

void MiniPlayerManager::setMiniPlayerHidden(bool hidden, QWidget* screen) {
    // Hiding keeps cardScreen_ and cardScreens_, so only wantsCard_ changes.
    wantsCard_ = !hidden;
    if (!hidden) {
        // With no screen given, the key window's top screen is used if its view is loaded;
        // otherwise the screen stays null and placeCard hides the card.
        if (!screen) {
            Window* key = Window::keyWindow();
            ViewController* top = key ? key->topMostViewController() : nullptr;
            screen = top && top->isViewLoaded() ? top->view() : nullptr;
        }
        cardScreen_ = screen;
        std::erase_if(cardScreens_, [](const QPointer<QWidget>& p) { return !p; });
        // Each screen is remembered once, after entries whose widget is gone are dropped.
        if (screen && std::find(cardScreens_.begin(), cardScreens_.end(), screen) == cardScreens_.end())
            cardScreens_.emplace_back(screen);
    }
    placeCard();
}

void MiniPlayerManager::returnCardToUncoveredScreen() {
    if (!cardWindow_) return;
    // Runs on each presentationsChanged; only a top screen that once asked for the card gets it
    // back.
    ViewController* top = cardWindow_->topMostViewController();
    // A screen still coming back (from under a full-screen one) asks for the card itself.
    if (!top || !top->isVisible() || !top->isViewLoaded()) return;
    QWidget* screen = top->view();
    // A top screen that never asked leaves the card as it is.
    if (std::find(cardScreens_.begin(), cardScreens_.end(), screen) == cardScreens_.end()) return;
    setMiniPlayerHidden(false, screen);
}

void MiniPlayerManager::placeCard() {
    MiniPlayerView* card = miniMusicPlayerView_;
    if (!card) return;
    // Hidden while unwanted or while there is no screen to hold it.
    if (!wantsCard_ || !cardScreen_) {
        card->hide();
        return;
    }
    // The card lies in the screen that shows it, over its content and under every layer over that
    // content (a popup, a tour's spotlight), whether the layer was there first or comes later: the
    // layer covers the card and takes its clicks. Sheets lie in the window, over the whole screen.
    if (card->parentWidget() != cardScreen_) {
        // The old pin's filter leaves the old screen before the card moves, and the new pin places
        // the card at once.
        delete pin_.data();
        card->setParent(cardScreen_);
        pin_ = new PinToScreenBottom(card, cardScreen_, cardWindow_);
    }
    card->show();
    QWidget* lowestLayer = nullptr;
    // Children are in stacking order bottom to top, so the first layer found is the lowest;
    // putting the card under it puts it under every layer in that screen.
    for (QObject* child : cardScreen_->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w != card && (EscapeKey::isLayer(w) || Window::dimsStatusBar(w))) {
            lowestLayer = w;
            break;
        }
    }
    if (lowestLayer)
        card->stackUnder(lowestLayer);
    else
        card->raise();
}

void MiniPlayerManager::setupRemoteCommands() {
    // Targets are added once per run of chapters, until clearPlayer resets the flag.
    if (commandCenterConfigured) return;
    commandCenterConfigured = true;
    auto& commands = RemoteCommandCenter::shared();
    commands.playCommand.addTarget([] { AudioPlayerService::shared().playAudio(); });
    commands.pauseCommand.addTarget([] { AudioPlayerService::shared().pauseAudio(); });
    commands.stopCommand.addTarget([] { AudioPlayerService::shared().stopAudio(); });
    // Calling shared() is enough to create it.
    MprisNowPlaying::shared();  // the desktop's lock screen follows the record from now on
}

void MiniPlayerManager::startNowPlayingTimer() {
    timer.dispose();
    timer = Disposable();
    std::weak_ptr<bool> alive = alive_;
    auto refresh = [this, alive] {
        // Each refresh is posted to the main scheduler, and the alive check is made when it runs.
        sharedSchedulers().main->schedule([this, alive] {
            if (!alive.expired()) refreshNowPlaying();
        });
    };
    // Every second while the chapter plays; once more a second after it stops, then nothing runs.
    auto ticking = std::make_shared<Disposable>();
    timer.add([ticking] { ticking->dispose(); });
    timer.add(AudioPlayerService::shared().isPlaying.asObservable().subscribe([ticking, refresh](bool playing) {
        ticking->dispose();
        *ticking = playing ? scheduleRepeating(sharedSchedulers().main, 1.0, refresh)
                           : sharedSchedulers().main->scheduleAfter(1.0, refresh);
    }));
}

void MiniPlayerManager::refreshNowPlaying() {
    auto& player = AudioPlayerService::shared();
    NowPlayingInfoCenter::shared().merge([&](NowPlayingInfo& info) {
        // merge updates only these three fields and keeps the rest of the record.
        info.elapsedPlaybackTime = player.currentTime.value();
        info.playbackDuration = player.duration.value();
        info.playbackRate = player.isPlaying.value() ? 1.0 : 0.0;
    });
}

void MiniPlayerManager::updateNowPlaying(const std::string& bookTitle, const std::string& chapterTitle,
                                         const std::string& imageName) {
    // With no image of that name the artwork is text on a transparent canvas.
    const QImage artwork = renderArtwork(AppImage::named(QString::fromStdString(imageName)),
                                         QString::fromStdString(bookTitle), QString::fromStdString(chapterTitle));
    // A new file name each time: lock screens cache artwork by its address.
    const fs::path folder = AppPaths::dataFolder() / "Caches" / "NowPlaying";
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Numbered from the counter: artwork-1.png, artwork-2.png and so on; the previous file is
    // removed only after the new one is written.
    const fs::path file = folder / ("artwork-" + std::to_string(++artworkCount_) + ".png");
    std::optional<std::string> path;
    // A failed save leaves the path empty, so the record carries no artwork path.
    if (artwork.save(QString::fromStdString(file.string()), "PNG")) path = file.string();
    // Errors from removal are held in ec and otherwise ignored.
    if (!artworkPath_.empty()) fs::remove(artworkPath_, ec);
    artworkPath_ = path.value_or(std::string());

    auto& player = AudioPlayerService::shared();
    NowPlayingInfo info;
    info.title = bookTitle;
    info.artist = chapterTitle;
    info.artworkPath = path;
    info.artworkWidth = artwork.width();
    info.artworkHeight = artwork.height();
    info.playbackDuration = player.duration.value();
    info.elapsedPlaybackTime = player.currentTime.value();
    info.playbackRate = player.isPlaying.value() ? 1.0 : 0.0;
    NowPlayingInfoCenter::shared().nowPlayingInfo.accept(info);
}

QImage MiniPlayerManager::renderArtwork(const std::optional<AppImage>& cover, const QString& bookTitle,
                                        const QString& chapterTitle) {
    const QSize canvas(210, 288);
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Aspect fit: any part of the 210x288 canvas the cover does not reach stays transparent.
    if (cover) cover->paintAspectFit(painter, QRectF(QPointF(0, 0), canvas));
    // White on a dark cover, ink on a pale one.
    painter.setPen(cover ? coverTextColor(*cover, Qt::white) : QColor(Qt::white));

    QFont titleFont = appFont(18, FontStyle::Bold);
    painter.setFont(titleFont);
    // The title box starts at 27, is 156 wide and three line spacings tall.
    const QRectF titleBox(27, 40, canvas.width() - 54, QFontMetricsF(titleFont).lineSpacing() * 3);
    QTextOption centred(Qt::AlignHCenter | Qt::AlignTop);
    centred.setWrapMode(QTextOption::WordWrap);
    painter.drawText(titleBox, bookTitle, centred);

    QFont chapterFont = appFont(16, FontStyle::Regular);
    painter.setFont(chapterFont);
    const QFontMetricsF metrics(chapterFont);
    const double lineH = metrics.height();
    // The chapter line sits 22 above the canvas bottom, so its top is 288 - 22 - lineH.
    const QRectF chapterBox(27, canvas.height() - 22 - lineH, canvas.width() - 54, lineH);
    painter.drawText(chapterBox, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(chapterTitle, Qt::ElideRight, chapterBox.width()));
    return image;
}

void MiniPlayerManager::openDetailFromMiniPlayer(const BookModel& book, int index) {
    auto detail = ScreenFactory::bookListening(book, index);
    // A screen the factory cannot make opens nothing.
    if (!detail) return;
    auto nav = std::make_shared<NavigationController>(detail);
    nav->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    Window* key = Window::keyWindow();
    ViewController* top = key ? key->topMostViewController() : nullptr;
    // Presented full screen over the key window's top screen; with no key window nothing opens.
    if (top) top->present(nav, true);
}

}  // namespace vireloom
