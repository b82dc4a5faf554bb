#pragma once
#include <string>
#include <vector>

#include "MiniPlayerControl.h"
#include "Models/BookModel.h"
#include "Rx/Observable.h"
#include "Rx/Relays.h"

namespace vireloom {

// The book being listened to: its chapters, the current one, and the move to the next summarised
// chapter when a chapter's audio ends. It is the core's mini player control (registered on first
// use), so the player and the state store reach it without the screens. The mini player card and
// the lock screen's record follow it through its relays.
class ChapterPlaylist : public MiniPlayerControl {
public:
    static ChapterPlaylist& shared();

    std::vector<ChapterModel> playlist;
    int currentIndex = 0;
    void setIdBook(const std::string& id) { idBook_ = id; }
    std::string idBook() const override { return idBook_; }

    // A listening screen moves to chapter `index` of `book`'s `chapters`: unless that chapter's
    // audio is already loaded, the playlist becomes this list, and a summarised chapter plays (or
    // is only loaded, without autoPlay).
    void chooseChapter(const std::string& bookId, const std::vector<ChapterModel>& chapters, int index, bool autoPlay);
    // Loads the current chapter's audio and plays it with autoPlay; one without audio (hasAudio) stops
    // the player. Nothing happens when the index is outside the list or the book has left the library.
    void playCurrentChapter(bool autoPlay);
    // At the end of a chapter: the next one when it is summarised, else the current one again, paused.
    void playNextChapter() override;
    // The book has gone: the player stops and the mini player goes away.
    void stopMiniPlayer() override;

    // Whether the chapter has audio to play: it names a file and the file is there (a chapter whose
    // file was never written, or is gone, offers to generate it again).
    static bool hasAudio(const ChapterModel& chapter);
    // Whether the chapter after `index` is there and summarised (where Next leads).
    static bool nextChapterIsOpen(const std::vector<ChapterModel>& chapters, int index);

    // What the mini player's Next does at chapter `index` of `book`.
    enum class NextStep {
        playNext,     // the next chapter is summarised and has its audio (hasAudio): it plays
        openNext,     // the next chapter is summarised without audio: its page opens
        openCurrent,  // no summarised next chapter: the current chapter's page opens
    };
    static NextStep nextStep(const BookModel& book, int index);
    // Listening to chapter `index` (inside the book) stores it as the book's last chapter and its
    // share of the book as the progress.
    static void recordProgress(const BookModel& book, int index);

    // The current chapter is about to load (its index), before its audio starts.
    PublishRelay<int> chapterWillPlay;
    // The player has stopped for good (stopMiniPlayer).
    PublishRelay<Unit> didStop;

private:
    std::string idBook_;
};

}  // namespace vireloom
