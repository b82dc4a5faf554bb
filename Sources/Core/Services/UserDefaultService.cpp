#include "UserDefaultService.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "Models/JsonCoding.h"
#include "Platform/AppPaths.h"
#include "Platform/BrightnessProvider.h"
#include "Platform/Clock.h"
#include "Platform/Console.h"
#include "Platform/SharedInstance.h"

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
    : store_(dataFolder / settingsFileName) {
    readOptionDefault_.brightness = screenBrightness();
}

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

std::vector<BookModel> UserDefaultService::library() const { return get(Key::library, std::vector<BookModel>{}); }

void UserDefaultService::setLibrary(const std::vector<BookModel>& value) {
    auto text = encodeJsonText(value);
    if (!text) return;
    std::string backupKey;
    const std::string key = rawValue(Key::library);
    bool written = store_.update(key, [&](const std::optional<std::string>& current) {
        KeyValueStore::Entries entries{{key, *text}};
        if (current && !decodeJsonText<std::vector<BookModel>>(*current)) {
            backupKey = libraryBackupPrefix + std::to_string(static_cast<long long>(std::floor(appClock().now())));
            entries.emplace_back(backupKey, *current);
        }
        return entries;
    });
    if (written && !backupKey.empty())
        Console::log("Stored library could not be decoded; its text is kept under " + backupKey);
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
