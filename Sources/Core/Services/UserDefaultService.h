#pragma once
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
#include "Models/AdsModel.h"
#include "Models/AuthenConfigModel.h"
#include "Models/BookModel.h"
#include "Models/BookSearchModel.h"
#include "Models/NoiseModel.h"
#include "Models/OptionsSumModel.h"
#include "Models/RatingPopConfigModel.h"
#include "Models/ReadOptionModel.h"

namespace vireloom {

// The app's settings: every value is stored as its JSON text under its key's name. A read decodes the
// stored text anew (absent or undecodable text gives the default and is left as it is); a write
// replaces the text at once (a value that cannot be encoded writes nothing). Defaults are never
// written. There is no cache and no change notification.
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
    explicit UserDefaultService(const std::filesystem::path& dataFolder);
    // Waits for the library writes still queued.
    ~UserDefaultService();
    UserDefaultService(const UserDefaultService&) = delete;
    UserDefaultService& operator=(const UserDefaultService&) = delete;

    bool isFirstLaunch() const;
    void setIsFirstLaunch(bool value);
    bool isEnterBackground() const;
    void setIsEnterBackground(bool value);
    bool isFirstOpen() const;
    void setIsFirstOpen(bool value);
    bool isSetExampleBook() const;
    void setIsSetExampleBook(bool value);
    bool isShowGuide() const;
    void setIsShowGuide(bool value);
    RatingPopConfigModel ratingConfig() const;
    void setRatingConfig(const RatingPopConfigModel& value);
    AdsModel adsConfig() const;
    void setAdsConfig(const AdsModel& value);
    std::string logoApp() const;
    void setLogoApp(const std::string& value);
    // The stored books in stored order, decoded anew, after the queued writes (books that do not
    // decode are left out).
    std::vector<BookModel> library() const;
    // Replaces every stored book in one transaction (after the queued writes).
    void setLibrary(const std::vector<BookModel>& value);

    struct LoadedLibrary {
        std::vector<BookModel> books;
        std::size_t setAside = 0;  // stored books that did not decode
    };
    // Reads every stored book for the state store, once at its start. A book that does not decode is
    // moved aside, in one transaction, under "library_backup_<seconds>_<id>" with its text as stored,
    // and the others load.
    LoadedLibrary loadLibrary();
    // Queues the durable write of one book's row (added at the end, or replaced in place) on the
    // writer; writes run one after another in the order they were queued. A book that cannot be
    // encoded writes nothing. The writer shares the book instead of copying it.
    void saveBook(std::shared_ptr<const BookModel> book);
    // Queues the removal of the book's row.
    void removeBook(const std::string& bookId);
    // Returns once every queued library write has been committed (or has failed).
    void flushLibraryWrites() const;
    std::string countryId() const;
    void setCountryId(const std::string& value);
    ReadOptionModel readOption() const;
    void setReadOption(const ReadOptionModel& value);
    std::string versionFetchData() const;
    void setVersionFetchData(const std::string& value);
    AuthenConfigModel authenConfig() const;
    void setAuthenConfig(const AuthenConfigModel& value);
    OptionsSumModel optionsSum() const;
    void setOptionsSum(const OptionsSumModel& value);
    std::vector<BookSearchModel> suggestionBook() const;
    void setSuggestionBook(const std::vector<BookSearchModel>& value);
    std::int64_t updateSuggestionRequestCount() const;
    void setUpdateSuggestionRequestCount(std::int64_t value);
    std::vector<NoiseModel> whiteNoiseList() const;
    void setWhiteNoiseList(const std::vector<NoiseModel>& value);

    // The default of `readOption`: size 16, style 1, the brightness read at creation, "light".
    const ReadOptionModel& readOptionDefault() const { return readOptionDefault_; }

    // The database underneath (diagnostics, tests and benchmarks).
    KeyValueStore& keyValueStore() { return store_; }
    const KeyValueStore& keyValueStore() const { return store_; }

private:
    template <class T>
    std::optional<T> read(Key key) const;
    template <class T>
    void write(Key key, const T& value);
    template <class T>
    T get(Key key, const T& defaultValue) const;

    void enqueueLibraryWrite(std::function<void()> write);

    KeyValueStore store_;
    ReadOptionModel readOptionDefault_;
    mutable std::mutex writesMutex_;
    mutable std::condition_variable writesDone_;
    int pendingWrites_ = 0;
};

}  // namespace vireloom
