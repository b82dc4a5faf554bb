#pragma once
#include <functional>
#include <memory>

#include "ModelManager.h"
#include "Models/BookAppModel.h"
#include "Models/NoiseModel.h"
#include "Platform/Disposable.h"
#include "Platform/Relays.h"

namespace vireloom {

class RemoteConfigManagerImpl;
class UserDefaultService;

// The app's in-memory state: relays that screens observe, and every operation that changes a stored
// book. The stored library is the single source of truth: each operation reads it, changes one book
// (found by id), writes the whole list and republishes. Used on the main thread.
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

    BehaviorRelay<std::vector<BookModel>> libraryPublisher{{}};
    BehaviorRelay<BookAppModel> bookAppPublisher{BookAppModel{}};
    BehaviorRelay<std::vector<BookModel>> recentListPublisher{{}};
    BehaviorRelay<std::vector<BookSearchModel>> searchResultPublisher{{}};
    BehaviorRelay<std::vector<BookSearchModel>> suggestionBookPublisher{{}};
    BehaviorRelay<bool> showGestureTapPublisher{false};
    BehaviorRelay<bool> showCustomRatingPublisher{false};
    BehaviorRelay<std::string> readingModePublisher{std::string()};
    BehaviorRelay<std::vector<NoiseModel>> whiteNoiseArrayPublisher{{}};

    // The five sounds every install starts with.
    static std::vector<NoiseModel> builtInNoises();

    void addBookToLibrary(const BookModel& book) override;
    void removeBookFromLibrary(const std::string& bookId) override;
    void markBookOpened(const std::string& bookId) override;
    void setLibraryBookProgress(const std::string& bookId, float percent) override;
    void setLibraryBookLastChapter(std::int64_t chapterIndex, const std::string& bookId) override;
    void setLibraryBookThumb(const std::string& bookId, const std::string& thumb) override;
    void setChapterAudio(const std::string& audioName, const std::string& bookId, const std::string& chapterId) override;
    void saveChapterSummary(const std::string& bookId, const std::string& chapterId, const std::string& content,
                            const std::vector<std::string>& ideas) override;
    void appendSearchResults(const std::vector<BookSearchModel>& page) override;
    void setReadingMode(const std::string& mode) override;
    void reloadLibrary() override;
    // Loads the stored state into the relays; runs once, on the first configuration.
    void reloadStoredState();

private:
    // Changes the first stored book with `bookId`; false (and nothing written) when there is none.
    bool updateBook(const std::string& bookId, const std::function<bool(BookModel&)>& change);
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vireloom
