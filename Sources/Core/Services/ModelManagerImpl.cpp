#include "ModelManagerImpl.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "AudioFileService.h"
#include "JsonService.h"
#include "MiniPlayerControl.h"
#include "Models/JsonCoding.h"
#include "Platform/Console.h"
#include "Platform/SharedInstance.h"
#include "RemoteConfigManagerImpl.h"
#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"
#include "UserDefaultService.h"

namespace vireloom {

namespace {

SharedInstance<ModelManagerImpl>& sharedSlot() {
    static auto& slot = *new SharedInstance<ModelManagerImpl>(
        [] { return std::make_shared<ModelManagerImpl>(UserDefaultService::shared(), RemoteConfigManagerImpl::shared()); });
    return slot;
}

std::string printed(const ChapterModel& chapter) { return encodeJsonText(chapter).value_or("?"); }

bool allChaptersDone(const BookModel& book) {
    return std::all_of(book.chapters.begin(), book.chapters.end(), [](const ChapterModel& c) { return c.isDoneSummarise; });
}

// The shelf's order: the book opened last first; books opened at the same time keep their stored order.
LibrarySnapshot byOpening(std::vector<LibrarySnapshot::BookPtr> books) {
    std::stable_sort(books.begin(), books.end(), [](const auto& a, const auto& b) { return a->openTime > b->openTime; });
    return LibrarySnapshot(books);
}

std::vector<ChapterModel>::iterator findChapter(BookModel& book, const std::string& chapterId) {
    return std::find_if(book.chapters.begin(), book.chapters.end(),
                        [&](const ChapterModel& c) { return c.id == chapterId; });
}

}  // namespace

// Work on the background queue that the main thread may have to wait for: its end is signalled here.
struct ModelManagerImpl::Pending {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;

    void finish() {
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        finished.wait(lock, [this] { return done; });
    }
    bool isDone() {
        std::lock_guard lock(mutex);
        return done;
    }
};

// The library as read by the writer queue and made ready there (each book shared, the index by id), handed
// to the main thread once.
struct ModelManagerImpl::Load : Pending {
    std::vector<BookPtr> books;
    std::unordered_map<std::string, std::size_t> positions;
    std::size_t setAside = 0;
    std::size_t unmoved = 0;
    LibrarySnapshot shelf;  // the books in the shelf's order, sorted on the queue
};

ModelManagerImpl& ModelManagerImpl::shared() { return *sharedSlot(); }

ModelManagerImpl& ModelManagerImpl::resetSharedForTesting() {
    // The previous one stays alive until the world is reset: screens may still hold it.
    SharedInstanceRegistry::made([previous = sharedSlot().take()] { return previous; });
    return *sharedSlot();
}

ModelManagerImpl::ModelManagerImpl(UserDefaultService& userDefault, RemoteConfigManagerImpl& remoteConfigManager)
    : userDefault(userDefault), remoteConfigManager(remoteConfigManager), load_(std::make_shared<Load>()) {
    // The library loads off the main thread while the launch screen shows; the first operation or
    // publication waits for it. It is read on the store's reading queue, so that no write waits for it,
    // once the writes queued before it have landed: they are in what it reads.
    std::weak_ptr<bool> alive = alive_;
    auto read = [this, alive, load = load_, settings = &userDefault, held = userDefault.holdForLongRead()] {
        auto library = settings->loadLibrary();
        std::vector<BookPtr> books;
        books.reserve(library.books.size());
        for (auto& book : library.books) {
            // A book stored with every chapter summarised is done, whatever its flag says.
            if (!book.chapters.empty() && allChaptersDone(book)) book.isDoneSummarise = true;
            books.push_back(std::make_shared<const BookModel>(std::move(book)));
        }
        auto positions = positionsById(books);
        // Sorted here, so that a large library's first publication does not sort on the main thread.
        auto shelf = byOpening(books);
        {
            // Held only to hand the result over: the main thread may ask meanwhile whether it is in.
            std::lock_guard lock(load->mutex);
            load->books = std::move(books);
            load->positions = std::move(positions);
            load->setAside = library.setAside;
            load->unmoved = library.unmoved;
            load->shelf = std::move(shelf);
        }
        load->finish();
        // Stopped: the app is closing, and nothing is to be shown or checked.
        if (library.stopped) return;
        sharedSchedulers().main->schedule([this, alive] {
            if (!alive.lock()) return;
            if (publishWhenLoaded_) {
                publishWhenLoaded_ = false;
                reloadLibrary();
            }
            auto waiting = std::move(afterLoad_);
            afterLoad_.clear();
            for (auto& then : waiting) then();
        });
        // The whole file is checked once the library is in and on its way to the shelf: a long check
        // never holds the shelf back, nor a write, nor a request of the person.
        settings->checkStoreWhole();
    };
    sharedSchedulers().background->schedule([reader = sharedSchedulers().storeReader, read = std::move(read)] {
        reader->schedule(read);
    });
    remoteConfigManager.didGetConfigPublisher.asObservable()
        .filter([](const bool& received) { return received; })
        .take(1)
        .observeOn(sharedSchedulers().main)
        .subscribe([this, alive](const bool&) {
            if (alive.lock()) reloadStoredState();
        })
        .disposed(disposeBag);
}

ModelManagerImpl::~ModelManagerImpl() {
    alive_.reset();
    // The reads read the settings store, which may go with this store.
    ensureLoaded();
    if (suggestionsRead_) suggestionsRead_->wait();
}

void ModelManagerImpl::ensureLoaded() {
    if (loaded_) return;
    load_->wait();
    {
        std::lock_guard lock(load_->mutex);
        books_ = std::move(load_->books);
        positions_ = std::move(load_->positions);
        shelfAtLoad_ = std::move(load_->shelf);
        booksAtLoad_.reserve(books_.size());
        for (const BookPtr& book : books_) booksAtLoad_.push_back(book.get());
        setAside_ = load_->setAside;
        unmoved_ = load_->unmoved;
    }
    loaded_ = true;
}

std::unordered_map<std::string, std::size_t> ModelManagerImpl::positionsById(const std::vector<BookPtr>& books) {
    std::unordered_map<std::string, std::size_t> positions;
    positions.reserve(books.size());
    for (std::size_t i = 0; i < books.size(); ++i) positions.try_emplace(books[i]->id, i);
    return positions;
}

void ModelManagerImpl::reindex() { positions_ = positionsById(books_); }

std::optional<std::size_t> ModelManagerImpl::position(const std::string& bookId) const {
    auto it = positions_.find(bookId);
    if (it == positions_.end()) return std::nullopt;
    return it->second;
}

std::size_t ModelManagerImpl::booksSetAside() {
    ensureLoaded();
    return setAside_;
}

std::size_t ModelManagerImpl::booksUnmoved() {
    ensureLoaded();
    return unmoved_;
}

void ModelManagerImpl::whenLoaded(std::function<void()> then) {
    // A load still running ends with a call on this thread, which runs what waits here.
    if (isLoaded()) then();
    else afterLoad_.push_back(std::move(then));
}

bool ModelManagerImpl::isLoaded() const { return loaded_ || load_->isDone(); }

std::vector<NoiseModel> ModelManagerImpl::builtInNoises() {
    return {
        {"rain", "ic_rain", "Rain", "rain", 0.5f},
        {"forest", "ic_forest", "Forest", "forest", 0.5f},
        {"bubble", "ic_bubble", "Bubble", "bubble", 0.5f},
        {"airplane", "ic_airplane", "Airplane", "airplane", 0.5f},
        {"wind", "ic_wind", "Wind", "wind", 0.5f},
    };
}

void ModelManagerImpl::reloadLibrary() {
    ensureLoaded();
    // The order sorted as the library loaded serves while the books are still those loaded, each one.
    const bool asLoaded = shelfAtLoad_ && std::equal(books_.begin(), books_.end(), booksAtLoad_.begin(),
                                                     booksAtLoad_.end(),
                                                     [](const BookPtr& a, const BookModel* b) { return a.get() == b; });
    published_ = asLoaded ? std::move(*shelfAtLoad_) : byOpening(books_);
    shelfAtLoad_.reset();
    booksAtLoad_ = {};
    collectRecent();
    publish();
}

void ModelManagerImpl::replaceBook(std::size_t at, BookModel book, UserDefaultService::WriteDone written) {
    replaceBook(at, std::make_shared<const BookModel>(std::move(book)), std::move(written));
}

void ModelManagerImpl::replaceBook(std::size_t at, BookPtr changed, UserDefaultService::WriteDone written) {
    const BookPtr old = books_[at];
    books_[at] = changed;
    // Queued before anything hears of the change, so that writes keep the order of the changes.
    userDefault.saveBook(changed, written ? std::move(written) : onWritten(changed->id, {}));
    republishReplaced(old, at);
}

void ModelManagerImpl::republishReplaced(const BookPtr& old, std::size_t at) {
    const BookPtr& changed = books_[at];
    // The same opening time keeps the order: the new book takes the old one's place, with no sort, and
    // the published list shares all but one chunk with the last one.
    const auto placed = published_.position(old->id);
    if (old->openTime != changed->openTime || !placed || published_.at(*placed) != old) return reloadLibrary();
    published_ = published_.replacing(*placed, changed);
    const bool finished = old->lastReadPercent == 100.0f, nowFinished = changed->lastReadPercent == 100.0f;
    if (finished != nowFinished || recentCount_ != recentCount()) collectRecent();
    else std::replace(recent_.begin(), recent_.end(), old, changed);
    publish();
}

std::int64_t ModelManagerImpl::recentCount() const {
    return std::max<std::int64_t>(0, remoteConfigManager.limitConfigPublisher.value().bookRecentlyCount);
}

void ModelManagerImpl::collectRecent() {
    recentCount_ = recentCount();
    recent_.clear();
    for (std::size_t i = 0; i < published_.size() && static_cast<std::int64_t>(recent_.size()) < recentCount_; ++i)
        if (published_.at(i)->lastReadPercent != 100.0f) recent_.push_back(published_.at(i));
}

void ModelManagerImpl::publish() {
    libraryPublisher.accept(published_);
    recentListPublisher.accept(LibrarySnapshot(recent_));
}

bool ModelManagerImpl::updateBook(const std::string& bookId, const std::function<bool(BookModel&)>& change) {
    ensureLoaded();
    auto at = position(bookId);
    if (!at) return false;
    BookModel book = *books_[*at];
    if (!change(book)) return false;
    replaceBook(*at, std::move(book));
    return true;
}

UserDefaultService::WriteDone ModelManagerImpl::onWritten(const std::string& bookId, WriteDone done,
                                                         std::function<void()> undo) {
    std::weak_ptr<bool> alive = alive_;
    return [this, alive, bookId, done = std::move(done), undo = std::move(undo)](const StoreResult& result) {
        // A change held by a store that cannot be written (until there is room, or for the session)
        // stays, as a stored one does.
        if (result.holds() && !done) return;  // nothing for the main thread
        sharedSchedulers().main->schedule([this, alive, bookId, done, undo, result] {
            if (!alive.lock()) return;
            if (!result.holds()) {
                if (undo) undo();
                bookWriteFailedPublisher.accept({bookId, *result.error()});
            }
            if (done) done(result);
        });
    };
}

void ModelManagerImpl::addBookToLibrary(const BookModel& book, WriteDone done) {
    ensureLoaded();
    auto added = std::make_shared<const BookModel>(book);
    // A book id is unique in the library: adding a stored id replaces that book where it stands.
    const auto at = position(book.id);
    // A new book that could not be stored leaves the library it was shown in: after a restart it
    // would be gone anyway.
    std::function<void()> undo;
    if (!at)
        undo = [this, bookId = book.id] {
            if (auto stored = position(bookId)) {
                books_.erase(books_.begin() + static_cast<std::ptrdiff_t>(*stored));
                reindex();
                reloadLibrary();
            }
        };
    userDefault.saveBook(added, onWritten(book.id, std::move(done), std::move(undo)));
    if (at) {
        books_[*at] = std::move(added);
    } else {
        positions_.emplace(book.id, books_.size());
        books_.push_back(std::move(added));
    }
    reloadLibrary();
}

void ModelManagerImpl::removeBookFromLibrary(const std::string& bookId) {
    ensureLoaded();
    auto at = position(bookId);
    if (!at) return;
    const BookPtr book = books_[*at];
    // The player lets go of the book's files before they are deleted.
    auto& player = MiniPlayerControl::shared();
    if (player.idBook() == bookId) player.stopMiniPlayer();
    for (const auto& chapter : book->chapters)
        if (chapter.chapterAudio) AudioFileService::shared().deleteAudio(*chapter.chapterAudio);
    if (auto still = position(bookId)) {
        books_.erase(books_.begin() + static_cast<std::ptrdiff_t>(*still));
        reindex();
        userDefault.removeBook(bookId, onWritten(bookId, {}));
    }
    reloadLibrary();
}

void ModelManagerImpl::markBookOpened(const std::string& bookId) {
    updateBook(bookId, [](BookModel& book) {
        book.openTime = std::llround(appClock().now());
        return true;
    });
}

void ModelManagerImpl::setLibraryBookProgress(const std::string& bookId, float percent) {
    updateBook(bookId, [percent](BookModel& book) {
        book.lastReadPercent = percent;
        return true;
    });
}

void ModelManagerImpl::setLibraryBookLastChapter(std::int64_t chapterIndex, const std::string& bookId) {
    updateBook(bookId, [chapterIndex](BookModel& book) {
        book.lastReadChapter = chapterIndex;
        return true;
    });
}

void ModelManagerImpl::recordReadingPosition(const std::string& bookId, std::int64_t chapterIndex, float percent) {
    updateBook(bookId, [chapterIndex, percent](BookModel& book) {
        book.lastReadPercent = percent;
        book.lastReadChapter = chapterIndex;
        return true;
    });
}

float ModelManagerImpl::readingPercent(double index, std::size_t count) {
    if (count == 0) return 0;
    return (static_cast<float>(index) + 1.0f) / static_cast<float>(count) * 100.0f;
}

void ModelManagerImpl::setLibraryBookThumb(const std::string& bookId, const std::string& thumb) {
    updateBook(bookId, [&thumb](BookModel& book) {
        book.thumb = thumb;
        return true;
    });
}

void ModelManagerImpl::setChapterAudio(const std::string& audioName, const std::string& bookId,
                                       const std::string& chapterId) {
    updateBook(bookId, [&](BookModel& book) {
        auto chapter = findChapter(book, chapterId);
        if (chapter == book.chapters.end()) return false;
        Console::log("===> OLD CHAPTER: " + printed(*chapter));
        chapter->chapterAudio = audioName;
        Console::log("===> NEW CHAPTER: " + printed(*chapter));
        return true;
    });
}

void ModelManagerImpl::saveChapterSummary(const std::string& bookId, const std::string& chapterId,
                                          const std::string& content, const std::vector<std::string>& ideas,
                                          WriteDone done) {
    ensureLoaded();
    // A book removed (or a chapter gone) meanwhile: the caller learns that nothing was stored, as it
    // would from a failed write.
    auto gone = [&] {
        if (done)
            sharedSchedulers().main->schedule([done = std::move(done), bookId, chapterId] {
                done(StoreError{StoreError::Kind::bookGone, "book " + bookId + ", chapter " + chapterId});
            });
    };
    auto at = position(bookId);
    if (!at) return gone();
    const BookPtr stored = books_[*at];
    const auto found = std::find_if(stored->chapters.begin(), stored->chapters.end(),
                                    [&](const ChapterModel& c) { return c.id == chapterId; });
    if (found == stored->chapters.end()) return gone();
    const auto index = static_cast<std::size_t>(found - stored->chapters.begin());
    // The chapter as it was stays in the stored book, which is shared and never changed: the console
    // line and the undo below read it there.
    const std::shared_ptr<const ChapterModel> before(stored, &*found);
    auto changed = std::make_shared<BookModel>(*stored);
    changed->chapters[index] = ChapterModel{before->id, before->title, content, ideas, true, before->chapterAudio};
    const bool allDone = allChaptersDone(*changed);
    const bool bookWasDone = changed->isDoneSummarise;
    // The chapter and the book's done flag go to the store in one write: never one without the other.
    if (allDone) changed->isDoneSummarise = true;
    // A summary that was not stored is taken back, with the book's done flag; what changed on the book
    // since stays.
    auto undo = [this, bookId, before, bookWasDone] {
        auto now = position(bookId);
        if (!now) return;
        BookModel current = *books_[*now];
        auto open = findChapter(current, before->id);
        if (open == current.chapters.end()) return;
        *open = ChapterModel{before->id, before->title, before->content, before->ideas, before->isDoneSummarise,
                             open->chapterAudio};
        current.isDoneSummarise = bookWasDone;
        // Stored as well: a later change of the book may have stored the summary meanwhile. Should this
        // write fail too, its failure is the one just reported.
        replaceBook(*now, std::move(current), [](const StoreResult&) {});
    };
    // The chapter's console lines hold its whole summary: the writer prints them, once the write is made,
    // rather than the main thread.
    const std::shared_ptr<const ChapterModel> after(changed, &changed->chapters[index]);
    auto written = [before, after, allDone, then = onWritten(bookId, std::move(done), std::move(undo))](
                       const StoreResult& result) {
        Console::log("===> OLD CHAPTER: " + printed(*before));
        Console::log("===> NEW CHAPTER: " + printed(*after));
        Console::log(std::string("===> IS DONE BOOK: ") + (allDone ? "true" : "false"));
        then(result);
    };
    replaceBook(*at, std::move(changed), std::move(written));
}

void ModelManagerImpl::appendSearchResults(const SearchResultList& page) {
    const SearchResultList results = searchResultPublisher.value().appending(page);
    searchResultPublisher.accept(results);
    Console::log("load more count: " + std::to_string(results.size()));
}

void ModelManagerImpl::setReadingMode(const std::string& mode) {
    readingModePublisher.accept(mode);
    auto option = userDefault.readOption();
    option.bgColor = mode;
    userDefault.setReadOption(option);
}

void ModelManagerImpl::reloadStoredState() {
    // The main thread never waits for the library: one still loading is published as soon as it is in.
    if (loaded_ || load_->isDone()) reloadLibrary();
    else publishWhenLoaded_ = true;
    setReadingMode(userDefault.readOption().bgColor);

    // What is stored stays as it is: only the built-in sounds, when there are none, are written.
    auto noises = userDefault.whiteNoiseList();
    if (noises.empty()) {
        noises = builtInNoises();
        userDefault.setWhiteNoiseList(noises);
    }
    whiteNoiseArrayPublisher.accept(noises);

    // The stored suggestions may be a reply of many thousands of books: read and decoded on the background
    // queue (behind the writes of replies queued there, and before those queued later), published on main.
    // Without any, the bundled ones are stored there, before a later reply's.
    std::weak_ptr<bool> alive = alive_;
    suggestionsRead_ = std::make_shared<Pending>();
    sharedSchedulers().background->schedule([this, alive, read = suggestionsRead_, settings = &userDefault] {
        auto books = std::make_shared<std::vector<BookSearchModel>>(settings->suggestionBook());
        if (books->empty())
            if (auto bundled = JsonService::loadSuggestionBooks(*settings)) *books = std::move(*bundled);
        read->finish();
        if (books->empty()) return;
        sharedSchedulers().main->schedule([this, alive, list = SearchResultList(std::move(books))] {
            if (alive.lock()) suggestionBookPublisher.accept(list);
        });
    });
}

}  // namespace vireloom
