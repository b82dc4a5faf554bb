#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Io/KeyValueStore.h"
#include "Io/StoreResult.h"
#include "Services/StoreNoticeText.h"
#include "Models/AdsModel.h"
#include "Models/AuthenConfigModel.h"
#include "Models/BookModel.h"
#include "Models/BookRowEncoder.h"
#include "Models/BookSearchModel.h"
#include "Models/NoiseModel.h"
#include "Models/OptionsSumModel.h"
#include "Models/RatingPopConfigModel.h"
#include "Models/ReadOptionModel.h"
#include "Rx/Relays.h"

namespace vireloom {

class StoreFileOps;

// The app's settings: every value is stored as its JSON text under its key's name. A read decodes the
// text the store holds in memory anew, never waiting for the file (absent or undecodable text gives the
// default and is left as it is). A write holds the new text at once, so every read after it sees it,
// and queues its durable write on the library's writer, after the writes queued before it (a value
// that cannot be encoded writes nothing and fails at once). Defaults are never written. There is no
// change notification. A setter returns before the value is on disk: a write that then fails (a full
// disk, a read-only store) is published on writeFailedPublisher, and the value holds for the session
// all the same; a store that cannot be written at all holds every value so (StoreError::held), and
// they are lost when the app ends, unless the cause was a full disk and room comes first: the end
// tries them once more (writeHeldAtEnd).
// The library is kept apart: one row per book holding the book's JSON, written one book at a time
// by a serial writer off the calling thread (see saveBook).
class UserDefaultService {
public:
    enum class Key {
        isFirstLaunch,
        isEnterBackground,
        isFirstOpen,
        isSetExampleBook,
        isShowGuide,
        adsConfig,
        logoApp,
        ratingConfig,
        library,
        countryId,
        readOption,
        optionsSum,
        bookAppModel,
        versionFetchData,
        authenConfig,
        isCreateFolderImage,
        suggestionBook,
        updateSuggestionRequestCount,
        whiteNoiseList,
    };
    static std::string rawValue(Key key);
    static std::optional<Key> keyFromRawValue(std::string_view raw);

    // Created on first use over settings.sqlite in the data folder, and kept for the process.
    static UserDefaultService& shared();
    // Tests: a new shared instance over the current data folder (VIRELOOM_HOME); the brightness for the
    // reading default is read again. References to the earlier instance stay valid.
    static UserDefaultService& resetSharedForTesting();

    // A store over `dataFolder`/settings.sqlite; reads the screen brightness for the reading default now.
    // A file that still holds the library under the one `library` key is moved to rows here, once.
    // `stop`, when given, ends the store's opening early (see OpeningStop); `ops`, when given, makes
    // every file-changing call of the store's file life (tests put their own in between).
    explicit UserDefaultService(const std::filesystem::path& dataFolder, std::shared_ptr<OpeningStop> stop = nullptr,
                                StoreFileOps* ops = nullptr);
    // Waits for the library writes still queued.
    ~UserDefaultService();
    UserDefaultService(const UserDefaultService&) = delete;
    UserDefaultService& operator=(const UserDefaultService&) = delete;

    bool isFirstLaunch() const;
    StoreResult setIsFirstLaunch(bool value);
    bool isEnterBackground() const;
    StoreResult setIsEnterBackground(bool value);
    bool isFirstOpen() const;
    StoreResult setIsFirstOpen(bool value);
    bool isSetExampleBook() const;
    StoreResult setIsSetExampleBook(bool value);
    bool isShowGuide() const;
    StoreResult setIsShowGuide(bool value);
    RatingPopConfigModel ratingConfig() const;
    StoreResult setRatingConfig(const RatingPopConfigModel& value);
    AdsModel adsConfig() const;
    StoreResult setAdsConfig(const AdsModel& value);
    std::string logoApp() const;
    StoreResult setLogoApp(const std::string& value);
    // The stored books in stored order, decoded anew, after the queued writes (books that do not
    // decode are left out; one per book id, as the library's load gives them).
    std::vector<BookModel> library() const;
    // Replaces every stored book in one transaction (after the queued writes).
    StoreResult setLibrary(const std::vector<BookModel>& value);

    struct LoadedLibrary {
        std::vector<BookModel> books;
        std::size_t setAside = 0;  // stored books that did not decode, moved to backup rows
        std::size_t unmoved = 0;   // stored books that did not decode and could not be moved (kept as stored)
        bool stopped = false;      // the store's stop came first (the app is closing): not all was read
    };
    // Reads every stored book for the state store, once at its start (one per book id, the one in its text:
    // the newest text of rows holding that book, at the first's place), and ends early on the store's stop.
    // Rows named after another book than the one they hold are then moved under their books' own ids, in
    // one transaction (or held with the changes when the store cannot be written). A book that does not decode is
    // moved aside, in one transaction, under "library_backup_<seconds>_<id>" with its text as stored,
    // and the others load. When that move cannot be written, the books stay as stored (`unmoved`).
    LoadedLibrary loadLibrary();
    // Queues the durable write of one book's row (added at the end, or replaced in place) on the
    // writer; writes run one after another in the order they were queued. A book that cannot be
    // encoded writes nothing and fails with StoreError::Kind::unencodable. The writer shares the book instead of copying it. `done`, when given,
    // gets the write's result on the writer's thread.
    using WriteDone = std::function<void(const StoreResult&)>;
    void saveBook(std::shared_ptr<const BookModel> book, WriteDone done = {});
    // Queues the removal of the book's row.
    void removeBook(const std::string& bookId, WriteDone done = {});
    // Returns once every queued write (books and settings) has been committed (or has failed).
    void flushLibraryWrites() const;
    // The store's full check (KeyValueStore::checkWhole), on the calling thread: long, it reads the whole
    // file, but holds up no write meanwhile. Once the launch has settled, off the main thread.
    KeyValueStore::Check checkStoreWhole();
    // Kept by a long read of the store queued off the caller's thread (the library's load and the whole
    // check behind it) from when it is queued until it ends: the service's end waits until none is kept.
    std::shared_ptr<void> holdForLongRead();
    // What the store's changes wait for, read from its report: none are held (it is written), room (a
    // full disk), or the session's end (it cannot be written, or a damaged file is kept).
    enum class HeldUntil { nothingHeld, room, session };
    static HeldUntil heldUntil(const KeyValueStore::OpeningReport& report);
    // Queues one more write of the changes held for a full disk, at once, after the writes queued before
    // it; `done` gets what is still held for room then (none when all of it was written, or when the
    // store, as those writes left it, holds nothing for room), on the writer's thread.
    void writeHeldNow(std::function<void(std::optional<KeyValueStore::HeldCount> left)> done);
    // At the app's end, after every queued write: writes the changes held once more, at once. What still
    // could not be saved, and why, in plain words; none when all is saved.
    std::optional<std::string> writeHeldAtEnd();
    // What is held, in plain words: "changes to 2 books and 1 setting".
    static std::string heldChanges(const KeyValueStore::HeldCount& held);
    // The library writes the writer has tried so far, each one transaction, committed or failed
    // (diagnostics, tests).
    std::uint64_t libraryWritesMade() const { return libraryWritesMade_.load(); }
    std::string countryId() const;
    StoreResult setCountryId(const std::string& value);
    ReadOptionModel readOption() const;
    StoreResult setReadOption(const ReadOptionModel& value);
    std::string versionFetchData() const;
    StoreResult setVersionFetchData(const std::string& value);
    AuthenConfigModel authenConfig() const;
    StoreResult setAuthenConfig(const AuthenConfigModel& value);
    OptionsSumModel optionsSum() const;
    StoreResult setOptionsSum(const OptionsSumModel& value);
    std::vector<BookSearchModel> suggestionBook() const;
    StoreResult setSuggestionBook(const std::vector<BookSearchModel>& value);
    std::int64_t updateSuggestionRequestCount() const;
    StoreResult setUpdateSuggestionRequestCount(std::int64_t value);
    std::vector<NoiseModel> whiteNoiseList() const;
    StoreResult setWhiteNoiseList(const std::vector<NoiseModel>& value);

    // Every failed write, on the writer's thread (an unencodable value on the caller's): the app tells
    // the person on the main scheduler (a held one is told by the opening notice, or
    // by changesHeldPublisher).
    PublishRelay<StoreError> writeFailedPublisher;
    // Damage found in the store after the start and handled (the store set aside and a new one made),
    // with what the person should learn of it, on the thread that found it: the writer's, never the
    // main thread (reads answer from memory and writes are made on the writer).
    PublishRelay<StoreNoticeText> damageFoundPublisher;
    // A write met a full disk: from then on every change, books included, is held and saved once there
    // is room. With what the person should learn of it, on the writer's thread.
    PublishRelay<StoreNoticeText> changesHeldPublisher;

    // The default of `readOption`: size 16, style 1, the brightness read at creation, "light".
    const ReadOptionModel& readOptionDefault() const { return readOptionDefault_; }

    // What the person should learn about how the store was opened, in plain words: a damaged store kept
    // aside (where, and what of it was carried into the new one), a store that can only be read (and
    // why) or not be opened, books that did not decode (and whether they were set aside). Nothing when
    // all is well.
    std::optional<StoreNoticeText> openingNotice(std::size_t booksSetAside, std::size_t booksUnmoved = 0) const;

    // The database underneath (diagnostics, tests and benchmarks).
    KeyValueStore& keyValueStore() { return store_; }
    const KeyValueStore& keyValueStore() const { return store_; }

private:
    std::optional<StoreNoticeText> noticeFor(const KeyValueStore::OpeningReport& report, std::size_t booksSetAside,
                                             std::size_t booksUnmoved) const;
    template <class T>
    std::optional<T> read(Key key) const;
    template <class T>
    StoreResult write(Key key, const T& value);
    // Publishes a failed result and passes it on.
    StoreResult noted(StoreResult result);
    template <class T>
    T get(Key key, const T& defaultValue) const;

    void enqueueLibraryWrite(std::function<void()> write);

    // One reading of the stored books: one per book, and the changes that would make the rows agree.
    struct StoredBooks {
        std::vector<BookModel> books;
        KeyValueStore::RecordChange setAside;    // rows that do not decode, to move to backup rows
        KeyValueStore::RecordChange underOwnIds;  // rows named after another book than their own, moved
    };
    StoredBooks readStoredBooks() const;

    KeyValueStore store_;
    ReadOptionModel readOptionDefault_;
    mutable std::mutex writesMutex_;
    mutable std::condition_variable writesDone_;
    int pendingWrites_ = 0;
    int longReads_ = 0;  // holds handed out by holdForLongRead and not let go yet
    // The library writer's own (used only by the queued writes).
    BookRowEncoder rowEncoder_;
    std::atomic<std::uint64_t> libraryWritesMade_{0};
};

}  // namespace vireloom
