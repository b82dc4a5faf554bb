#pragma once
#include <QImage>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Components/Others/MiniPlayerView.h"
#include "Extensions/AppImage.h"
#include "Framework/Window.h"
#include "Models/BookModel.h"
#include "Rx/Disposable.h"

namespace vireloom {

// What the listener sees of the core's chapter playlist (ChapterPlaylist): the floating mini
// player, the lock screen's now-playing record and its play, pause and stop commands. It follows
// the playlist from its first use on.
//
// Screens: home and search call setMiniPlayerHidden(false) each time they have appeared; the
// overview page and the settings screen call setMiniPlayerHidden(true) before they appear, and
// any screen about to present the summarising screen calls setMiniPlayerHidden(true) first. The card
// lies in the screen that showed it last, over its content and under its popups and tours, those up
// before the card came as well as later ones; what that screen presents covers it too. A screen that
// showed the card gets it back whenever it is the window's visible top again after a screen over it
// closed, however that screen was presented: one that left it in place (over full screen, a sheet, a
// popup) gives it no new appearance to ask from.
class MiniPlayerManager {
public:
    static MiniPlayerManager& shared();
    MiniPlayerManager();
    ~MiniPlayerManager();

    bool commandCenterConfigured = false;
    Disposable timer;  // the 1 s now-playing refresh
    MiniPlayerView* miniMusicPlayerView() const { return miniMusicPlayerView_; }

    // Stops the playlist's book (the card goes with it).
    void stopMiniPlayer();
    // Creates the mini player once, hidden, on the first window.
    void showMiniPlayer();
    // The screens' switch: shows the mini player over `screen` (a screen's view; by default the
    // top-most screen's), or hides it. Remembered for a mini player made later.
    void setMiniPlayerHidden(bool hidden, QWidget* screen = nullptr);
    void setupRemoteCommands();
    void startNowPlayingTimer();
    void refreshNowPlaying();
    void updateNowPlaying(const std::string& bookTitle, const std::string& chapterTitle, const std::string& imageName);
    static QImage renderArtwork(const std::optional<AppImage>& cover, const QString& bookTitle, const QString& chapterTitle);
    void openDetailFromMiniPlayer(const BookModel& book, int index);

private:
    std::optional<BookModel> libraryBook() const;
    // The playlist's current chapter is about to load: the card and the lock screen show it.
    void showChapter(int index);
    // The playlist has stopped: the lock screen's record, its commands and the card go.
    void clearPlayer();
    DisposeBag playlistBag_;
    QPointer<MiniPlayerView> miniMusicPlayerView_;
    // Puts the card where the screens asked for it.
    void placeCard();
    // The window's visible top screen gets the card when it is one that shows it (a screen over it
    // has closed, or the card was just made).
    void returnCardToUncoveredScreen();
    std::vector<QPointer<QWidget>> cardScreens_;  // screens that show the card
    QPointer<QObject> pin_;  // keeps the card at its screen's bottom
    bool wantsCard_ = false;
    QPointer<QWidget> cardScreen_;
    QPointer<Window> cardWindow_;
    std::string artworkPath_;
    int artworkCount_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vireloom
