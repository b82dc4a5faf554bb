#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "LibrarySnapshot.h"
#include "ModelManager.h"
#include "SearchResultList.h"
#include "Models/BookAppModel.h"
#include "Models/NoiseModel.h"
#include "Rx/Disposable.h"
#include "Rx/Relays.h"
#include "UserDefaultService.h"

namespace vireloom {

class RemoteConfigManagerImpl;

// The app's in-memory state: relays that screens observe, and every operation that changes a stored
// book. The library is read from the settings store once, off the main thread, when the store is made;
// from then on the decoded list held here is the one truth. An operation changes one book (found by
// id), queues the durable write of that book alone and republishes. Used on the main thread.
class ModelManagerImpl : public ModelManager {
public:
    static ModelManagerImpl& shared();
    // Tests: a new shared store over the current settings store and remote configuration.
    static ModelManagerImpl& resetSharedForTesting();

    ModelManagerImpl(UserDefaultService& userDefault, RemoteConfigManagerImpl& remoteConfigManager);
    ~ModelManagerImpl() override;

    UserDefaultService& userDefault;
    RemoteConfigManagerImpl& remoteConfigManager;
    DisposeBag disposeBag;

    // The whole library, newest opened first, as one shared snapshot.
    BehaviorRelay<LibrarySnapshot> libraryPublisher{LibrarySnapshot{}};
    BehaviorRelay<BookAppModel> bookAppPublisher{BookAppModel{}};
    // The newest opened unfinished books, up to the remote count, sharing the library's books.
    BehaviorRelay<LibrarySnapshot> recentListPublisher{LibrarySnapshot{}};
    // The AI's books on the search screen, one shared list per change.
    BehaviorRelay<SearchResultList> searchResultPublisher{SearchResultList{}};
    BehaviorRelay<SearchResultList> suggestionBookPublisher{{}};
    BehaviorRelay<bool> showGestureTapPublisher{false};
    BehaviorRelay<bool> showCustomRatingPublisher{false};
    BehaviorRelay<std::string> readingModePublisher{std::string()};
    BehaviorRelay<std::vector<NoiseModel>> whiteNoiseArrayPublisher{{}};
    // A book whose change could not be stored, on the main thread (after the library is republished).
    struct BookWriteFailure {
        std::string bookId;
        StoreError error;
    };
    PublishRelay<BookWriteFailure> bookWriteFailedPublisher;

    // The five sounds every install starts with.
    static std::vector<NoiseModel> builtInNoises();

    // A new book whose write fails leaves the library again (and the failure is published).
    using ModelManager::addBookToLibrary;
    void addBookToLibrary(const BookModel& book, WriteDone done) override;
    void removeBookFromLibrary(const std::string& bookId) override;
    void markBookOpened(const std::string& bookId) override;
    void setLibraryBookProgress(const std::string& bookId, float percent) override;
    void setLibraryBookLastChapter(std::int64_t chapterIndex, const std::string& bookId) override;
    // A page turn or a chapter heard: the book's last chapter and progress change together, in one write
    // and one publication.
    void recordReadingPosition(const std::string& bookId, std::int64_t chapterIndex, float percent) override;
    // The progress of a reader at chapter `index` (a page index, possibly between two) of `count`:
    // (index + 1) / count × 100; 0 for a book without chapters.
    static float readingPercent(double index, std::size_t count);
    void setLibraryBookThumb(const std::string& bookId, const std::string& thumb) override;
    void setChapterAudio(const std::string& audioName, const std::string& bookId, const std::string& chapterId) override;
    using ModelManager::saveChapterSummary;
    void saveChapterSummary(const std::string& bookId, const std::string& chapterId, const std::string& content,
                            const std::vector<std::string>& ideas, WriteDone done) override;
    void appendSearchResults(const SearchResultList& page) override;
    void setReadingMode(const std::string& mode) override;
    // Publishes the library held in memory (waiting for the first load when it has not finished).
    void reloadLibrary() override;
    // Loads the stored state into the relays; runs once, on the first configuration. A library still
    // loading then is published when it is in; the stored suggestions are read off the main thread and
    // published when they are in. Nothing stored is written again.
    void reloadStoredState();

    // Books that did not decode when the library was loaded (kept aside by the settings store).
    std::size_t booksSetAside();
    // Books that did not decode and could not be kept aside either (the store could not be written).
    std::size_t booksUnmoved();
    // Runs `then` on the calling (main) thread once the library has loaded: at once when it has, else
    // when the load reports in, without waiting for it.
    void whenLoaded(std::function<void()> then);
    // Whether the library has loaded: `whenLoaded` then runs at once, and nothing waits for the load.
    bool isLoaded() const;

private:
    using BookPtr = LibrarySnapshot::BookPtr;
    struct Pending;
    struct Load;

    // Waits for the library load started at construction and takes its result.
    void ensureLoaded();
    // The position of the first stored book with `bookId`.
    std::optional<std::size_t> position(const std::string& bookId) const;
    // Changes a copy of the first stored book with `bookId` and, when `change` says so, keeps it, queues
    // its write and republishes; false (nothing written) when there is no such book.
    bool updateBook(const std::string& bookId, const std::function<bool(BookModel&)>& change);
    void reindex();
    // An index by id to the first book with each id.
    static std::unordered_map<std::string, std::size_t> positionsById(const std::vector<BookPtr>& books);
    // Puts the changed book in place of the one at `at`, queues its write (`written` gets its result)
    // and republishes.
    void replaceBook(std::size_t at, BookModel book, UserDefaultService::WriteDone written = {});
    void replaceBook(std::size_t at, BookPtr changed, UserDefaultService::WriteDone written = {});
    // Publishes the book now at `at` in place of `old`.
    void republishReplaced(const BookPtr& old, std::size_t at);
    // The writer's callback for a write of `bookId`: hands a failure (and `done`) to the main thread.
    // On a failure `undo` first takes the change back from memory, so that the library shows what is
    // stored.
    UserDefaultService::WriteDone onWritten(const std::string& bookId, WriteDone done, std::function<void()> undo = {});
    // Publishes the sorted list and the recent books.
    void publish();
    // The first unfinished books of the published list, up to the remote count.
    void collectRecent();
    std::int64_t recentCount() const;

    std::shared_ptr<Load> load_;
    std::shared_ptr<Pending> suggestionsRead_;  // the stored suggestions' read, once started
    bool loaded_ = false;
    bool publishWhenLoaded_ = false;
    std::vector<std::function<void()>> afterLoad_;
    std::size_t setAside_ = 0;
    std::size_t unmoved_ = 0;
    // Until the first publication: the loaded books in the shelf's order, sorted as they loaded, and the
    // books loaded (to tell that they are still the books held).
    std::optional<LibrarySnapshot> shelfAtLoad_;
    std::vector<const BookModel*> booksAtLoad_;
    // Stored order, as the rows are; an index by id to the first book with each id.
    std::vector<BookPtr> books_;
    std::unordered_map<std::string, std::size_t> positions_;
    // The books as published: newest opened first; and the recent ones among them.
    LibrarySnapshot published_;
    std::vector<BookPtr> recent_;
    std::int64_t recentCount_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vireloom
