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
#include "Models/BookModel.h"
#include "Rx/Disposable.h"
#include "Services/MiniPlayerControl.h"

namespace vireloom {



// Turns the chapter player into a book player: the chapter list of the book being listened to,
// the current chapter, the floating mini player, the lock screen's now-playing record and its
// play, pause and stop commands. Registers itself as the core's mini player when first used.
//
// Screens: home and search call setMiniPlayerHidden(false) each time they have appeared; the
// overview page and the settings screen call setMiniPlayerHidden(true) before they appear, and
// any screen about to present the summarising screen calls setMiniPlayerHidden(true) first.
class MiniPlayerManager : public MiniPlayerControl {
public:
    static MiniPlayerManager& shared();
    MiniPlayerManager();
    ~MiniPlayerManager() override;

    std::vector<ChapterModel> playlist;
    int currentIndex = 0;
    bool commandCenterConfigured = false;
    Disposable timer;  // the 1 s now-playing refresh
    void setIdBook(const std::string& id) { idBook_ = id; }
    std::string idBook() const override { return idBook_; }
    MiniPlayerView* miniMusicPlayerView() const { return miniMusicPlayerView_; }

    void playCurrentChapter(bool autoPlay);
    void playNextChapter() override;
    void stopMiniPlayer() override;
    // Creates the mini player once, hidden, on the first window.
    void showMiniPlayer();
    // The screens' switch: shows or hides the mini player when one exists.
    void setMiniPlayerHidden(bool hidden);
    void setupRemoteCommands();
    void startNowPlayingTimer();
    void refreshNowPlaying();
    void updateNowPlaying(const std::string& bookTitle, const std::string& chapterTitle, const std::string& imageName);
    static QImage renderArtwork(const std::optional<AppImage>& cover, const QString& bookTitle, const QString& chapterTitle);
    void openDetailFromMiniPlayer(const BookModel& book, int index);

private:
    std::optional<BookModel> libraryBook() const;
    std::string idBook_;
    QPointer<MiniPlayerView> miniMusicPlayerView_;
    QPointer<QObject> pin_;  // keeps the card at the window's bottom
    std::string artworkPath_;
    int artworkCount_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vireloom
