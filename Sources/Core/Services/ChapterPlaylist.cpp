/*
 * Keeps the chapter list of the book being listened to and decides what the shared
 * AudioPlayerService loads. chooseChapter replaces the list from a listening screen,
 * playCurrentChapter loads the chapter at currentIndex and plays it on request, and
 * playNextChapter, reached through MiniPlayerControl when a file ends, advances to the next
 * summarised chapter. The static helpers answer the mini player's questions about audio and Next
 * without touching the list.
 */
#include "ChapterPlaylist.h"

#include "AudioFileService.h"
#include "AudioPlayerService.h"
#include "ModelManagerImpl.h"
#include "Platform/Console.h"
#include "Platform/SharedInstance.h"

namespace vireloom {

ChapterPlaylist& ChapterPlaylist::shared() {
    static auto& slot = *new SharedInstance<ChapterPlaylist>();
    auto instance = slot.get();
    // Each call makes sure the MiniPlayerControl slot holds this instance, so the player's
    // end-of-file call reaches the playlist once anything has asked for it.
    if (&MiniPlayerControl::shared() != instance.get()) MiniPlayerControl::setShared(instance);
    return *instance;
}

void ChapterPlaylist::chooseChapter(const std::string& bookId, const std::vector<ChapterModel>& chapters, int index,
                                    bool autoPlay) {
    if (index < 0 || index >= static_cast<int>(chapters.size())) return;
    const ChapterModel& chapter = chapters[index];
    const auto& player = AudioPlayerService::shared();
    const bool alreadyLoaded = player.fileName && chapter.chapterAudio && *player.fileName == *chapter.chapterAudio;
    // The same file already loaded leaves list and index untouched, so returning to the playing
    // chapter does not restart it.
    if (alreadyLoaded) return;
    playlist = chapters;
    currentIndex = index;
    idBook_ = bookId;
    // An unsummarised chapter still becomes current, but nothing is loaded and the old audio keeps
    // going.
    if (chapter.isDoneSummarise) playCurrentChapter(autoPlay);
}

void ChapterPlaylist::playCurrentChapter(bool autoPlay) {
    if (currentIndex < 0 || currentIndex >= static_cast<int>(playlist.size())) return;
    const ChapterModel chapter = playlist[currentIndex];
    // A book no longer in the published library stops here, before chapterWillPlay, leaving the
    // player as it was.
    if (!ModelManagerImpl::shared().libraryPublisher.value().findShared(idBook_)) return;
    chapterWillPlay.accept(currentIndex);
    auto& player = AudioPlayerService::shared();
    if (hasAudio(chapter)) {
        player.loadAudio(chapter.chapterAudio);
        if (autoPlay) player.playAudio();
    } else {
        player.stopAudio();
    }
}

bool ChapterPlaylist::hasAudio(const ChapterModel& chapter) {
    return chapter.chapterAudio && AudioFileService::shared().hasAudio(*chapter.chapterAudio);
}

bool ChapterPlaylist::nextChapterIsOpen(const std::vector<ChapterModel>& chapters, int index) {
    // Index -1 asks about the first chapter; with 3 chapters, index 1 checks chapter 2 and index 2
    // gives false.
    return index >= -1 && index < static_cast<int>(chapters.size()) - 1 && chapters[index + 1].isDoneSummarise;
}

ChapterPlaylist::NextStep ChapterPlaylist::nextStep(const BookModel& book, int index) {
    if (!nextChapterIsOpen(book.chapters, index)) return NextStep::openCurrent;
    return hasAudio(book.chapters[index + 1]) ? NextStep::playNext : NextStep::openNext;
}

void ChapterPlaylist::recordProgress(const BookModel& book, int index) {
    if (index < 0 || index >= static_cast<int>(book.chapters.size())) return;
    ModelManagerImpl::shared().recordReadingPosition(book.id, index, ModelManagerImpl::readingPercent(index, book.chapters.size()));
}

void ChapterPlaylist::playNextChapter() {
    // When the next chapter is unsummarised or the list has ended, the current chapter is loaded
    // again without playing, which leaves it paused at its start.
    if (currentIndex < static_cast<int>(playlist.size()) - 1) {
        if (playlist[currentIndex + 1].isDoneSummarise) {
            currentIndex += 1;
            playCurrentChapter(true);
        } else {
            playCurrentChapter(false);
        }
    } else {
        playCurrentChapter(false);
        Console::log("🎵 Playlist đã hết");
    }
}

void ChapterPlaylist::stopMiniPlayer() {
    AudioPlayerService::shared().stopAudio();
    didStop.accept(Unit{});
}

}  // namespace vireloom
