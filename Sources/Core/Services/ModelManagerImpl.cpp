#include "ModelManagerImpl.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "AudioFileService.h"
#include "JsonService.h"
#include "MiniPlayerControl.h"
#include "Models/JsonCoding.h"
#include "Platform/Clock.h"
#include "Platform/Console.h"
#include "Platform/SharedSchedulers.h"
#include "RemoteConfigManagerImpl.h"
#include "UserDefaultService.h"
#include "Platform/SharedInstance.h"

namespace vireloom {

namespace {

SharedInstance<ModelManagerImpl>& sharedSlot() {
    static auto& slot = *new SharedInstance<ModelManagerImpl>(
        [] { return std::make_shared<ModelManagerImpl>(UserDefaultService::shared(), RemoteConfigManagerImpl::shared()); });
    return slot;
}

std::string printed(const ChapterModel& chapter) { return encodeJsonText(chapter).value_or("?"); }

// The first book with `bookId`, or end.
std::vector<BookModel>::iterator findBook(std::vector<BookModel>& library, const std::string& bookId) {
    return std::find_if(library.begin(), library.end(), [&](const BookModel& b) { return b.id == bookId; });
}

std::vector<ChapterModel>::iterator findChapter(BookModel& book, const std::string& chapterId) {
    return std::find_if(book.chapters.begin(), book.chapters.end(),
                        [&](const ChapterModel& c) { return c.id == chapterId; });
}

}  // namespace

ModelManagerImpl& ModelManagerImpl::shared() { return *sharedSlot(); }

ModelManagerImpl& ModelManagerImpl::resetSharedForTesting() {
    // The previous one stays alive until the world is reset: screens may still hold it.
    SharedInstanceRegistry::made([previous = sharedSlot().take()] { return previous; });
    return *sharedSlot();
}

ModelManagerImpl::ModelManagerImpl(UserDefaultService& userDefault, RemoteConfigManagerImpl& remoteConfigManager)
    : userDefault(userDefault), remoteConfigManager(remoteConfigManager) {
    std::weak_ptr<bool> alive = alive_;
    remoteConfigManager.didGetConfigPublisher.asObservable()
        .filter([](const bool& received) { return received; })
        .take(1)
        .observeOn(sharedSchedulers().main)
        .subscribe([this, alive](const bool&) {
            if (alive.lock()) reloadStoredState();
        })
        .disposed(disposeBag);
}

ModelManagerImpl::~ModelManagerImpl() { alive_.reset(); }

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
    auto library = userDefault.library();
    std::stable_sort(library.begin(), library.end(),
                     [](const BookModel& a, const BookModel& b) { return a.openTime > b.openTime; });
    libraryPublisher.accept(library);

    const auto count = std::max<std::int64_t>(0, remoteConfigManager.limitConfigPublisher.value().bookRecentlyCount);
    std::vector<BookModel> recent;
    for (const auto& book : library) {
        if (static_cast<std::int64_t>(recent.size()) >= count) break;
        if (book.lastReadPercent != 100.0f) recent.push_back(book);
    }
    recentListPublisher.accept(recent);
}

bool ModelManagerImpl::updateBook(const std::string& bookId, const std::function<bool(BookModel&)>& change) {
    auto library = userDefault.library();
    auto it = findBook(library, bookId);
    if (it == library.end() || !change(*it)) return false;
    userDefault.setLibrary(library);
    reloadLibrary();
    return true;
}

void ModelManagerImpl::addBookToLibrary(const BookModel& book) {
    auto library = userDefault.library();
    library.push_back(book);
    userDefault.setLibrary(library);
    reloadLibrary();
}

void ModelManagerImpl::removeBookFromLibrary(const std::string& bookId) {
    auto library = userDefault.library();
    auto it = findBook(library, bookId);
    if (it == library.end()) return;
    const auto index = it - library.begin();
    // The player lets go of the book's files before they are deleted.
    auto& player = MiniPlayerControl::shared();
    if (player.idBook() == bookId) player.stopMiniPlayer();
    for (const auto& chapter : it->chapters)
        if (chapter.chapterAudio) AudioFileService::shared().deleteAudio(*chapter.chapterAudio);
    library = userDefault.library();
    if (index < static_cast<std::ptrdiff_t>(library.size())) library.erase(library.begin() + index);
    userDefault.setLibrary(library);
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
                                          const std::string& content, const std::vector<std::string>& ideas) {
    auto library = userDefault.library();
    auto book = findBook(library, bookId);
    if (book == library.end()) return;
    auto chapter = findChapter(*book, chapterId);
    if (chapter == book->chapters.end()) return;
    Console::log("===> OLD CHAPTER: " + printed(*chapter));
    *chapter = ChapterModel{chapter->id, chapter->title, content, ideas, true, chapter->chapterAudio};
    Console::log("===> NEW CHAPTER: " + printed(*chapter));
    userDefault.setLibrary(library);

    library = userDefault.library();
    book = findBook(library, bookId);
    if (book != library.end()) {
        bool done = std::all_of(book->chapters.begin(), book->chapters.end(),
                                [](const ChapterModel& c) { return c.isDoneSummarise; });
        Console::log(std::string("===> IS DONE BOOK: ") + (done ? "true" : "false"));
        if (done) {
            book->isDoneSummarise = true;
            userDefault.setLibrary(library);
        }
    }
    reloadLibrary();
}

void ModelManagerImpl::appendSearchResults(const std::vector<BookSearchModel>& page) {
    auto results = searchResultPublisher.value();
    results.insert(results.end(), page.begin(), page.end());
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
    reloadLibrary();
    setReadingMode(userDefault.readOption().bgColor);

    auto noises = userDefault.whiteNoiseList();
    if (noises.empty()) noises = builtInNoises();
    whiteNoiseArrayPublisher.accept(noises);
    userDefault.setWhiteNoiseList(noises);

    auto suggestions = userDefault.suggestionBook();
    if (!suggestions.empty()) {
        suggestionBookPublisher.accept(suggestions);
        userDefault.setSuggestionBook(suggestions);
    } else {
        JsonService::loadSuggestionBooks(*this);
    }
}

}  // namespace vireloom
