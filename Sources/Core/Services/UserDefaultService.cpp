#include "UserDefaultService.h"

#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "Io/AppPaths.h"
#include "Io/NewestAtFirst.h"
#include "Io/OpeningStop.h"
#include "Io/StoreFileOps.h"
#include "Models/JsonCoding.h"
#include "Platform/BrightnessProvider.h"
#include "Platform/Console.h"
#include "Platform/SharedInstance.h"
#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"
#include "StoreOpening.h"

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

StoreError unencodable(const std::string& what) {
    Console::log("Settings store error: " + what + " has no JSON form; nothing was written");
    return StoreError{StoreError::Kind::unencodable, what + " has no JSON form"};
}

std::string count(std::size_t n, const char* one, const char* many) {
    return n == 1 ? std::string("1 ") + one : std::to_string(n) + " " + many;
}

// The launch opens it off the main thread (StoreOpening); elsewhere it is made on first use.
SharedInstance<UserDefaultService>& sharedSlot() {
    static auto& slot = *new SharedInstance<UserDefaultService>([] { return StoreOpening::shared().make(); });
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
    // The previous one stays alive until the world is reset: the stores may still hold it. Its queued
    // writes land first, so that the new one reads them.
    auto previous = sharedSlot().take();
    if (previous) previous->flushLibraryWrites();
    SharedInstanceRegistry::made([previous] { return previous; });
    return *sharedSlot();
}

UserDefaultService::UserDefaultService(const std::filesystem::path& dataFolder, std::shared_ptr<OpeningStop> stop,
                                       StoreFileOps* ops)
    : store_(dataFolder / settingsFileName, {rawValue(Key::library), splitStoredLibrary},
             ops ? *ops : StoreFileOps::standard(), std::move(stop)) {
    readOptionDefault_.brightness = screenBrightness();
    // Called with the store held: the notice is made from the report it is given.
    store_.setDamageHandler([this](const KeyValueStore::OpeningReport& report) {
        damageFoundPublisher.accept(noticeFor(report, 0, 0).value_or(StoreNoticeText{}));
    });
    store_.setHoldingHandler([this](const KeyValueStore::OpeningReport& report) {
        changesHeldPublisher.accept(noticeFor(report, 0, 0).value_or(StoreNoticeText{}));
    });
}

UserDefaultService::~UserDefaultService() {
    flushLibraryWrites();
    std::unique_lock lock(writesMutex_);
    writesDone_.wait(lock, [this] { return longReads_ == 0; });
}

std::shared_ptr<void> UserDefaultService::holdForLongRead() {
    {
        std::lock_guard lock(writesMutex_);
        ++longReads_;
    }
    return std::shared_ptr<void>(nullptr, [this](void*) {
        std::lock_guard lock(writesMutex_);
        --longReads_;
        writesDone_.notify_all();
    });
}

template <class T>
std::optional<T> UserDefaultService::read(Key key) const {
    // Decoded from the text the store holds, shared rather than copied.
    auto text = store_.sharedText(rawValue(key));
    if (!text) return std::nullopt;
    return decodeJsonText<T>(*text);
}

template <class T>
StoreResult UserDefaultService::write(Key key, const T& value) {
    auto text = encodeJsonText(value);
    if (!text) return noted(unencodable(rawValue(key)));
    // Read back at once; stored on the writer in turn, where a failure is published.
    std::string name = rawValue(key);
    store_.show({{name, std::move(*text)}});
    enqueueLibraryWrite([this, name = std::move(name)] { noted(store_.writeShown({name})); });
    return {};
}

StoreResult UserDefaultService::noted(StoreResult result) {
    if (!result) writeFailedPublisher.accept(*result.error());
    return result;
}

template <class T>
T UserDefaultService::get(Key key, const T& defaultValue) const {
    auto value = read<T>(key);
    return value ? std::move(*value) : defaultValue;
}

bool UserDefaultService::isFirstLaunch() const { return get(Key::isFirstLaunch, true); }
StoreResult UserDefaultService::setIsFirstLaunch(bool value) { return write(Key::isFirstLaunch, value); }
bool UserDefaultService::isEnterBackground() const { return get(Key::isEnterBackground, false); }
StoreResult UserDefaultService::setIsEnterBackground(bool value) { return write(Key::isEnterBackground, value); }
bool UserDefaultService::isFirstOpen() const { return get(Key::isFirstOpen, true); }
StoreResult UserDefaultService::setIsFirstOpen(bool value) { return write(Key::isFirstOpen, value); }
bool UserDefaultService::isSetExampleBook() const { return get(Key::isSetExampleBook, true); }
StoreResult UserDefaultService::setIsSetExampleBook(bool value) { return write(Key::isSetExampleBook, value); }
bool UserDefaultService::isShowGuide() const { return get(Key::isShowGuide, true); }
StoreResult UserDefaultService::setIsShowGuide(bool value) { return write(Key::isShowGuide, value); }

RatingPopConfigModel UserDefaultService::ratingConfig() const { return get(Key::ratingConfig, RatingPopConfigModel{}); }
StoreResult UserDefaultService::setRatingConfig(const RatingPopConfigModel& value) { return write(Key::ratingConfig, value); }
AdsModel UserDefaultService::adsConfig() const { return get(Key::adsConfig, AdsModel{}); }
StoreResult UserDefaultService::setAdsConfig(const AdsModel& value) { return write(Key::adsConfig, value); }
std::string UserDefaultService::logoApp() const { return get(Key::logoApp, std::string()); }
StoreResult UserDefaultService::setLogoApp(const std::string& value) { return write(Key::logoApp, value); }

std::vector<BookModel> UserDefaultService::library() const {
    flushLibraryWrites();
    return readStoredBooks().books;
}

UserDefaultService::StoredBooks UserDefaultService::readStoredBooks() const {
    StoredBooks read;
    // One book per book id, the one its text names, whatever row holds it: rows that share it become one,
    // the newest text at the first one's place. A row may hold another book's text (a write that went
    // through an index leading to the wrong row once put it there): it is a copy of that book, and the
    // book it is named after is wherever its own text is.
    NewestAtFirst places;
    std::set<std::string> misplaced;  // books of rows named after another book, and the books named
    store_.forEachRecord([&](std::string_view row, std::string_view text) {
        auto book = decodeJsonText<BookModel>(text);
        if (!book) {
            read.setAside.remove.emplace_back(row);
            read.setAside.entries.emplace_back(backupKey(std::string(row)), text);
            return;
        }
        if (book->id != row) {
            read.underOwnIds.remove.emplace_back(row);
            misplaced.insert(book->id);
            misplaced.emplace(row);
        }
        if (auto at = places.earlier(book->id, read.books.size())) read.books[*at] = std::move(*book);
        else read.books.push_back(std::move(*book));
    });
    // Moved under their own ids: the misplaced rows go, and each book they touch is written whole under its
    // id (also one named by such a row, whose own rows the removal takes with it).
    for (const auto& book : read.books)
        if (misplaced.contains(book.id))
            if (auto text = encodeJsonText(book)) read.underOwnIds.put.emplace_back(book.id, std::move(*text));
    return read;
}

StoreResult UserDefaultService::setLibrary(const std::vector<BookModel>& value) {
    flushLibraryWrites();
    KeyValueStore::RecordChange change;
    change.replaceAll = true;
    for (const auto& book : value) {
        auto text = encodeJsonText(book);
        if (!text) return noted(unencodable("book " + book.id));
        change.put.emplace_back(book.id, std::move(*text));
    }
    return noted(store_.changeRecords(change));
}

UserDefaultService::LoadedLibrary UserDefaultService::loadLibrary() {
    LoadedLibrary loaded;
    auto read = readStoredBooks();
    loaded.books = std::move(read.books);
    // A reading stopped (the app is closing) moves nothing: what it did not reach may hold those ids too.
    if (store_.stopped()) loaded.stopped = true;
    if (loaded.stopped) return loaded;
    const auto& setAside = read.setAside;
    if (!setAside.remove.empty()) {
        if (!store_.changeRecords(setAside)) {
            // Not moved (a read-only store, a full disk): they stay as stored, and the notice says only that.
            loaded.unmoved = setAside.remove.size();
        } else {
            loaded.setAside = setAside.remove.size();
            for (const auto& [key, unused] : setAside.entries)
                Console::log("Stored book could not be decoded; its text is kept under " + key);
        }
    }
    // After the move aside, whose removal by id may take a misplaced row with it: the books are written
    // from what was read.
    if (!read.underOwnIds.remove.empty()) {
        for (const auto& row : read.underOwnIds.remove)
            Console::log("Stored row " + row + " holds another book's text; each book is kept under its own id");
        store_.changeRecords(read.underOwnIds);
    }
    return loaded;
}

void UserDefaultService::saveBook(std::shared_ptr<const BookModel> book, WriteDone done) {
    enqueueLibraryWrite([this, book = std::move(book), done = std::move(done)] {
        auto text = rowEncoder_.encode(book);
        KeyValueStore::RecordChange change;
        if (text) change.put.emplace_back(book->id, std::move(*text));
        const auto result = noted(text ? store_.changeRecords(change) : unencodable("book " + book->id));
        if (text) ++libraryWritesMade_;
        if (done) done(result);
    });
}

void UserDefaultService::removeBook(const std::string& bookId, WriteDone done) {
    enqueueLibraryWrite([this, bookId, done = std::move(done)] {
        KeyValueStore::RecordChange change;
        change.remove.push_back(bookId);
        auto result = noted(store_.changeRecords(change));
        ++libraryWritesMade_;
        if (done) done(result);
    });
}

KeyValueStore::Check UserDefaultService::checkStoreWhole() { return store_.checkWhole(); }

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

UserDefaultService::HeldUntil UserDefaultService::heldUntil(const KeyValueStore::OpeningReport& report) {
    using Opening = KeyValueStore::Opening;
    // A store being written holds nothing.
    if (report.opening == Opening::opened || report.opening == Opening::setAside) return HeldUntil::nothingHeld;
    // A damaged file kept where it is waits for the next start, room or not.
    if (report.opening == Opening::readOnly && report.readOnlyCause == StoreError::Kind::diskFull && !report.damagedKept)
        return HeldUntil::room;
    return HeldUntil::session;
}

void UserDefaultService::writeHeldNow(std::function<void(std::optional<KeyValueStore::HeldCount> left)> done) {
    enqueueLibraryWrite([this, done = std::move(done)] {
        // Decided from the store as the writes queued before left it.
        if (heldUntil(store_.openingReport()) != HeldUntil::room || store_.writeHeldNow()) return done(std::nullopt);
        done(store_.heldCount());
    });
}

std::optional<std::string> UserDefaultService::writeHeldAtEnd() {
    flushLibraryWrites();
    // A store being written holds nothing: the end does not wait for its lock.
    if (heldUntil(store_.openingReport()) == HeldUntil::nothingHeld || store_.writeHeldNow()) return std::nullopt;
    // Why they are still held, as the try left the store.
    const auto report = store_.openingReport();
    const std::string lost = " were not saved in " + store_.file().string() + ".";
    if (report.damagedKept) return "the library is damaged and no new one could be made: the changes made since the start" + lost;
    const std::string held = heldChanges(store_.heldCount());
    if (report.mendStopped) return "the app ended while it mended the damaged library: " + held + lost;
    switch (report.opening) {
    case KeyValueStore::Opening::readOnly:
        if (report.readOnlyCause == StoreError::Kind::diskFull) return "the disk is full: " + held + lost;
        return "the library can only be read: " + held + lost;
    default:
        return "the library could not be opened: " + held + lost;
    }
}

std::string UserDefaultService::heldChanges(const KeyValueStore::HeldCount& held) {
    if (held.books == 0 && held.settings == 0) return "changes to your library";
    std::string text = "changes to ";
    if (held.books > 0) text += count(held.books, "book", "books");
    if (held.books > 0 && held.settings > 0) text += " and ";
    if (held.settings > 0) text += count(held.settings, "setting", "settings");
    return text;
}

std::optional<StoreNoticeText> UserDefaultService::openingNotice(std::size_t booksSetAside,
                                                                std::size_t booksUnmoved) const {
    const auto report = store_.openingReport();
    auto notice = noticeFor(report, booksSetAside, booksUnmoved);
    if (notice && report.opening == KeyValueStore::Opening::setAside) {
        // Handed out to be shown: the record the replacement left for it is cleared, off the caller's thread.
        auto& self = const_cast<UserDefaultService&>(*this);
        self.enqueueLibraryWrite([&self] { self.store_.noticeShown(); });
    }
    return notice;
}

std::optional<StoreNoticeText> UserDefaultService::noticeFor(const KeyValueStore::OpeningReport& report,
                                                             std::size_t booksSetAside, std::size_t booksUnmoved) const {
    StoreNoticeText notice;
    std::string& text = notice.detail;
    auto add = [&](const std::string& sentence) { text += (text.empty() ? "" : " ") + sentence; };
    switch (report.opening) {
    case KeyValueStore::Opening::opened:
        break;
    case KeyValueStore::Opening::setAside: {
        const auto& carried = report.carried;
        const bool later = report.damageFoundLater;
        if (!later && carried.records + carried.entries == 0) {
            notice.lead = "Your library could not be read.";
            add("The app started with a new, empty one.");
            if (carried.writeFailed) add("What could still be read of it could not be saved in the new one.");
        } else {
            // Damage found while the app runs (by a read or a write) rather than when it opened the store.
            notice.lead = later ? "Your library was found damaged." : "Your library was damaged.";
            add(std::string(later ? "The app now keeps it in a new one." : "The app started with a new one.") +
                " Carried into it: " + count(carried.records, "book", "books") + " and " +
                count(carried.entries, "setting", "settings") + ".");
            if (carried.recordsLost > 0) add(count(carried.recordsLost, "book", "books") + " could not be read.");
            if (carried.partly) add("Part of the damaged file could not be read at all.");
        }
        notice.keptFile = report.setAsideFile.string();
        add("The damaged file was kept as " + notice.keptFile + ".");
        break;
    }
    case KeyValueStore::Opening::readOnly: {
        const bool diskFull = report.readOnlyCause == StoreError::Kind::diskFull;
        if (report.damagedKept && !report.setAsideFile.empty()) {
            // An empty store beside a library set aside earlier, with no room to take it in.
            notice.lead = "Your library could not be taken in.";
            notice.keptFile = report.setAsideFile.string();
            add("It was set aside as " + notice.keptFile + " and could not be moved into a new store because " +
                (diskFull ? "the disk is full" : "its folder cannot be written") + ", so the app shows the " +
                count(report.carried.records, "book", "books") + " it could read and keeps changes you make only until it is closed.");
            add(diskFull ? "Free some space and start the app again to take it in."
                         : "Check that you may write to " + store_.file().parent_path().string() + ".");
            break;
        }
        if (report.damagedKept) {
            notice.lead = "Your library is damaged.";
            add(std::string("No new one could be made because ") +
                (diskFull ? "the disk is full" : "its folder cannot be written") + ", so the app shows the " +
                count(report.carried.records, "book", "books") +
                " it could read and keeps changes you make only until it is closed.");
            add(diskFull ? "Free some space and start the app again to mend it."
                         : "Check that you may write to " + store_.file().parent_path().string() + ".");
            break;
        }
        if (diskFull) {
            notice.lead = "The disk is full.";
            add("The app keeps the changes you make and saves them once there is room. Free some space on the disk.");
        } else {
            notice.lead = "Your library can only be read.";
            add("Changes you make will not be saved. Check that you may write to " + store_.file().parent_path().string() + ".");
        }
        break;
    }
    case KeyValueStore::Opening::failed:
        notice.lead = "Your library could not be opened.";
        add("Changes you make will not be saved. Check " + store_.file().parent_path().string() + ".");
        break;
    }
    if (booksSetAside > 0)
        add(booksSetAside == 1 ? std::string("1 book in your library could not be read and was set aside.")
                               : std::to_string(booksSetAside) + " books in your library could not be read and were set aside.");
    if (booksUnmoved > 0)
        add(booksUnmoved == 1 ? std::string("1 book in your library could not be read.")
                              : std::to_string(booksUnmoved) + " books in your library could not be read.");
    if (text.empty()) return std::nullopt;
    if (notice.lead.empty()) notice.lead = "Some books could not be read.";
    return notice;
}

std::string UserDefaultService::countryId() const { return get(Key::countryId, std::string("en")); }
StoreResult UserDefaultService::setCountryId(const std::string& value) { return write(Key::countryId, value); }
ReadOptionModel UserDefaultService::readOption() const { return get(Key::readOption, readOptionDefault_); }
StoreResult UserDefaultService::setReadOption(const ReadOptionModel& value) { return write(Key::readOption, value); }
std::string UserDefaultService::versionFetchData() const { return get(Key::versionFetchData, std::string("0.0.0")); }
StoreResult UserDefaultService::setVersionFetchData(const std::string& value) { return write(Key::versionFetchData, value); }
AuthenConfigModel UserDefaultService::authenConfig() const { return get(Key::authenConfig, AuthenConfigModel{}); }
StoreResult UserDefaultService::setAuthenConfig(const AuthenConfigModel& value) { return write(Key::authenConfig, value); }
OptionsSumModel UserDefaultService::optionsSum() const { return get(Key::optionsSum, OptionsSumModel{}); }
StoreResult UserDefaultService::setOptionsSum(const OptionsSumModel& value) { return write(Key::optionsSum, value); }

std::vector<BookSearchModel> UserDefaultService::suggestionBook() const {
    return get(Key::suggestionBook, std::vector<BookSearchModel>{});
}
StoreResult UserDefaultService::setSuggestionBook(const std::vector<BookSearchModel>& value) { return write(Key::suggestionBook, value); }

std::int64_t UserDefaultService::updateSuggestionRequestCount() const {
    return get(Key::updateSuggestionRequestCount, std::int64_t{4});
}
StoreResult UserDefaultService::setUpdateSuggestionRequestCount(std::int64_t value) {
    return write(Key::updateSuggestionRequestCount, value);
}

std::vector<NoiseModel> UserDefaultService::whiteNoiseList() const { return get(Key::whiteNoiseList, std::vector<NoiseModel>{}); }
StoreResult UserDefaultService::setWhiteNoiseList(const std::vector<NoiseModel>& value) { return write(Key::whiteNoiseList, value); }

}  // namespace vireloom
