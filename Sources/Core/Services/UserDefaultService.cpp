#include "UserDefaultService.h"

#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "Io/AppPaths.h"
#include "Models/JsonCoding.h"
#include "Platform/BrightnessProvider.h"
#include "Platform/Console.h"
#include "Platform/SharedInstance.h"
#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {
using Key = UserDefaultService::Key;

constexpr std::pair<Key, const char*> keyNames[] = {
    {Key::isFirstLaunch, "isFirstLaunch"},
    {Key::isEnterBackground, "isEnterBackground"},
    {Key::isFirstOpen, "isFirstOpen"},
    {Key::isSetExampleBook, "isSetExampleBook"},
    {Key::isShowGuide, "isShowGuide"},
    {Key::adsConfig, "adsConfig"},
    {Key::logoApp, "logoApp"},
    {Key::ratingConfig, "ratingConfig"},
    {Key::library, "library"},
    {Key::countryId, "countryId"},
    {Key::readOption, "readOption"},
    {Key::optionsSum, "optionsSum"},
    {Key::bookAppModel, "bookAppModel"},
    {Key::versionFetchData, "versionFetchData"},
    {Key::authenConfig, "authenConfig"},
    {Key::isCreateFolderImage, "isCreateFolderImage"},
    {Key::suggestionBook, "suggestionBook"},
    {Key::updateSuggestionRequestCount, "updateSuggestionRequestCount"},
    {Key::whiteNoiseList, "whiteNoiseList"},
};

const char* settingsFileName = "settings.sqlite";
const char* libraryBackupPrefix = "library_backup_";

std::string backupKey(const std::string& suffix = {}) {
    std::string key = libraryBackupPrefix + std::to_string(static_cast<long long>(std::floor(appClock().now())));
    return suffix.empty() ? key : key + "_" + suffix;
}

// Splits a library stored whole under one key into one record per book, each as the records code it
// now. What does not decode is kept as it was under a backup key (the whole text when it is not a
// list, else each undecodable book, and each later book with an id already taken).
std::pair<KeyValueStore::Entries, KeyValueStore::Entries> splitStoredLibrary(const std::string& text) {
    KeyValueStore::Entries records, backups;
    std::set<std::string> ids;
    const bool list = json_coding::parseText(text, [&](const nlohmann::json& document) {
        if (!document.is_array()) return false;
        std::optional<nlohmann::ordered_json> asWritten;  // for backups, with the keys in their order
        for (std::size_t i = 0; i < document.size(); ++i) {
            BookModel book;
            std::optional<std::string> encoded;
            if (fromJson(document[i], book) && !ids.contains(book.id)) encoded = encodeJsonText(book);
            if (encoded) {
                ids.insert(book.id);
                records.emplace_back(book.id, *encoded);
                continue;
            }
            if (!asWritten) asWritten = nlohmann::ordered_json::parse(text, nullptr, false);
            backups.emplace_back(backupKey(std::to_string(i)), (*asWritten)[i].dump());
        }
        return true;
    });
    if (!list) backups.emplace_back(backupKey(), text);
    for (const auto& [key, unused] : backups)
        Console::log("Stored library could not be decoded; its text is kept under " + key);
    return {records, backups};
}

SharedInstance<UserDefaultService>& sharedSlot() {
    static auto& slot =
        *new SharedInstance<UserDefaultService>([] { return std::make_shared<UserDefaultService>(AppPaths::dataFolder()); });
    return slot;
}
}  // namespace

std::string UserDefaultService::rawValue(Key key) {
    for (auto& [k, raw] : keyNames)
        if (k == key) return raw;
    return {};
}

std::optional<UserDefaultService::Key> UserDefaultService::keyFromRawValue(std::string_view raw) {
    for (auto& [k, text] : keyNames)
        if (raw == text) return k;
    return std::nullopt;
}

UserDefaultService& UserDefaultService::shared() { return *sharedSlot(); }

UserDefaultService& UserDefaultService::resetSharedForTesting() {
    // The previous one stays alive until the world is reset: the stores may still hold it.
    SharedInstanceRegistry::made([previous = sharedSlot().take()] { return previous; });
    return *sharedSlot();
}

UserDefaultService::UserDefaultService(const std::filesystem::path& dataFolder)
    : store_(dataFolder / settingsFileName, {rawValue(Key::library), splitStoredLibrary}) {
    readOptionDefault_.brightness = screenBrightness();
}

UserDefaultService::~UserDefaultService() { flushLibraryWrites(); }

template <class T>
std::optional<T> UserDefaultService::read(Key key) const {
    auto text = store_.text(rawValue(key));
    if (!text) return std::nullopt;
    return decodeJsonText<T>(*text);
}

template <class T>
void UserDefaultService::write(Key key, const T& value) {
    if (auto text = encodeJsonText(value)) store_.setText(rawValue(key), *text);
}

template <class T>
T UserDefaultService::get(Key key, const T& defaultValue) const {
    auto value = read<T>(key);
    return value ? std::move(*value) : defaultValue;
}

bool UserDefaultService::isFirstLaunch() const { return get(Key::isFirstLaunch, true); }
void UserDefaultService::setIsFirstLaunch(bool value) { write(Key::isFirstLaunch, value); }
bool UserDefaultService::isEnterBackground() const { return get(Key::isEnterBackground, false); }
void UserDefaultService::setIsEnterBackground(bool value) { write(Key::isEnterBackground, value); }
bool UserDefaultService::isFirstOpen() const { return get(Key::isFirstOpen, true); }
void UserDefaultService::setIsFirstOpen(bool value) { write(Key::isFirstOpen, value); }
bool UserDefaultService::isSetExampleBook() const { return get(Key::isSetExampleBook, true); }
void UserDefaultService::setIsSetExampleBook(bool value) { write(Key::isSetExampleBook, value); }
bool UserDefaultService::isShowGuide() const { return get(Key::isShowGuide, true); }
void UserDefaultService::setIsShowGuide(bool value) { write(Key::isShowGuide, value); }

RatingPopConfigModel UserDefaultService::ratingConfig() const { return get(Key::ratingConfig, RatingPopConfigModel{}); }
void UserDefaultService::setRatingConfig(const RatingPopConfigModel& value) { write(Key::ratingConfig, value); }
AdsModel UserDefaultService::adsConfig() const { return get(Key::adsConfig, AdsModel{}); }
void UserDefaultService::setAdsConfig(const AdsModel& value) { write(Key::adsConfig, value); }
std::string UserDefaultService::logoApp() const { return get(Key::logoApp, std::string()); }
void UserDefaultService::setLogoApp(const std::string& value) { write(Key::logoApp, value); }

std::vector<BookModel> UserDefaultService::library() const {
    flushLibraryWrites();
    std::vector<BookModel> books;
    store_.forEachRecord([&](std::string_view, std::string_view text) {
        if (auto book = decodeJsonText<BookModel>(text)) books.push_back(std::move(*book));
    });
    return books;
}

void UserDefaultService::setLibrary(const std::vector<BookModel>& value) {
    flushLibraryWrites();
    KeyValueStore::RecordChange change;
    change.replaceAll = true;
    for (const auto& book : value) {
        auto text = encodeJsonText(book);
        if (!text) return;
        change.put.emplace_back(book.id, std::move(*text));
    }
    store_.changeRecords(change);
}

UserDefaultService::LoadedLibrary UserDefaultService::loadLibrary() {
    LoadedLibrary loaded;
    KeyValueStore::RecordChange setAside;
    store_.forEachRecord([&](std::string_view id, std::string_view text) {
        if (auto book = decodeJsonText<BookModel>(text)) {
            loaded.books.push_back(std::move(*book));
        } else {
            setAside.remove.emplace_back(id);
            setAside.entries.emplace_back(backupKey(std::string(id)), text);
        }
    });
    loaded.setAside = setAside.remove.size();
    if (loaded.setAside && store_.changeRecords(setAside))
        for (const auto& [key, unused] : setAside.entries)
            Console::log("Stored book could not be decoded; its text is kept under " + key);
    return loaded;
}

void UserDefaultService::saveBook(std::shared_ptr<const BookModel> book) {
    enqueueLibraryWrite([this, book = std::move(book)] {
        KeyValueStore::RecordChange change;
        if (auto text = encodeJsonText(*book)) change.put.emplace_back(book->id, std::move(*text));
        if (!change.put.empty()) store_.changeRecords(change);
    });
}

void UserDefaultService::removeBook(const std::string& bookId) {
    enqueueLibraryWrite([this, bookId] {
        KeyValueStore::RecordChange change;
        change.remove.push_back(bookId);
        store_.changeRecords(change);
    });
}

void UserDefaultService::enqueueLibraryWrite(std::function<void()> write) {
    {
        std::lock_guard lock(writesMutex_);
        ++pendingWrites_;
    }
    sharedSchedulers().background->schedule([this, write = std::move(write)] {
        write();
        std::lock_guard lock(writesMutex_);
        --pendingWrites_;
        writesDone_.notify_all();
    });
}

void UserDefaultService::flushLibraryWrites() const {
    // The writer itself never waits for its own queue.
    if (sharedSchedulers().background->isCurrentThread()) return;
    std::unique_lock lock(writesMutex_);
    writesDone_.wait(lock, [this] { return pendingWrites_ == 0; });
}

std::string UserDefaultService::countryId() const { return get(Key::countryId, std::string("en")); }
void UserDefaultService::setCountryId(const std::string& value) { write(Key::countryId, value); }
ReadOptionModel UserDefaultService::readOption() const { return get(Key::readOption, readOptionDefault_); }
void UserDefaultService::setReadOption(const ReadOptionModel& value) { write(Key::readOption, value); }
std::string UserDefaultService::versionFetchData() const { return get(Key::versionFetchData, std::string("0.0.0")); }
void UserDefaultService::setVersionFetchData(const std::string& value) { write(Key::versionFetchData, value); }
AuthenConfigModel UserDefaultService::authenConfig() const { return get(Key::authenConfig, AuthenConfigModel{}); }
void UserDefaultService::setAuthenConfig(const AuthenConfigModel& value) { write(Key::authenConfig, value); }
OptionsSumModel UserDefaultService::optionsSum() const { return get(Key::optionsSum, OptionsSumModel{}); }
void UserDefaultService::setOptionsSum(const OptionsSumModel& value) { write(Key::optionsSum, value); }

std::vector<BookSearchModel> UserDefaultService::suggestionBook() const {
    return get(Key::suggestionBook, std::vector<BookSearchModel>{});
}
void UserDefaultService::setSuggestionBook(const std::vector<BookSearchModel>& value) { write(Key::suggestionBook, value); }

std::int64_t UserDefaultService::updateSuggestionRequestCount() const {
    return get(Key::updateSuggestionRequestCount, std::int64_t{4});
}
void UserDefaultService::setUpdateSuggestionRequestCount(std::int64_t value) {
    write(Key::updateSuggestionRequestCount, value);
}

std::vector<NoiseModel> UserDefaultService::whiteNoiseList() const { return get(Key::whiteNoiseList, std::vector<NoiseModel>{}); }
void UserDefaultService::setWhiteNoiseList(const std::vector<NoiseModel>& value) { write(Key::whiteNoiseList, value); }

}  // namespace vireloom
