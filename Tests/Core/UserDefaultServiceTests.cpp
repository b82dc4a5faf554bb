/*
 * Tests check UserDefaultService, a shared store over settings.sqlite that keeps each Key as JSON
 * text under the key's case name. Getters decode the text anew on every call and fall back to
 * defaults when it is absent or undecodable. Setters return a result that fails with StoreError
 * and leaves the old text when a value cannot be encoded, and failures are also published on
 * writeFailedPublisher. Books are kept as separate records; saveBook is queued and finishes on
 * flushLibraryWrites, while loadLibrary moves undecodable records aside under backup keys.
 * resetSharedForTesting builds a fresh instance over the same file.
 */
#include <gtest/gtest.h>

#include <limits>
#include <mutex>

#include "Platform/BrightnessProvider.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;
using Key = UserDefaultService::Key;

namespace {
// Raw stored text with no decoding, or nullopt when nothing was written.
std::optional<std::string> stored(const UserDefaultService& store, Key key) {
    return store.keyValueStore().text(UserDefaultService::rawValue(key));
}

// A book whose JSON lacks "created_date": it no longer decodes.
const char* brokenBook =
    R"({"id":"2","title":"T","subtitle":"","thumb":"book_sample_1","introduction":"I","author":"A","language":"en",)"
    R"("open_time":1,"last_read_percent":0,"last_read_chapter":0,"is_done_summarise":false,"id_category":"","chapters":[]})";

// A one-chapter book whose contents follow from its id alone, so books built from equal ids
// compare equal.
BookModel book(const std::string& id) {
    return test::BookBuilder(id).title("Title " + id).chapter(test::ChapterBuilder("intro_" + id).title("Intro").content("I").done());
}
}  // namespace

TEST(UserDefaultService, FreshStoreReadsDefaultsAndWritesNothing) {
    test::TestEnvironment env;
    auto& store = UserDefaultService::shared();
    EXPECT_TRUE(store.isFirstLaunch());
    EXPECT_TRUE(store.isFirstOpen());
    EXPECT_TRUE(store.isShowGuide());
    EXPECT_TRUE(store.isSetExampleBook());
    EXPECT_FALSE(store.isEnterBackground());
    // The default of 4 is only returned, never written, as the empty key list below confirms.
    EXPECT_EQ(store.updateSuggestionRequestCount(), 4);
    EXPECT_TRUE(store.library().empty());
    EXPECT_TRUE(store.suggestionBook().empty());
    EXPECT_TRUE(store.whiteNoiseList().empty());
    EXPECT_EQ(store.optionsSum(), OptionsSumModel{});
    EXPECT_EQ(store.logoApp(), "");
    EXPECT_EQ(store.countryId(), "en");
    EXPECT_EQ(store.versionFetchData(), "0.0.0");
    EXPECT_EQ(store.adsConfig().interstitialLastTime, 0);
    EXPECT_EQ(store.ratingConfig(), (RatingPopConfigModel{true, 1, false, false}));
    EXPECT_EQ(store.authenConfig(), (AuthenConfigModel{"", "", 0}));
    EXPECT_EQ(store.readOption(), (ReadOptionModel{16, 1, 1.0f, "light"}));
    // Reading defaults leaves the key-value table empty.
    EXPECT_TRUE(store.keyValueStore().keys().empty());
    EXPECT_TRUE(std::filesystem::exists(env.home / "settings.sqlite"));
}

TEST(UserDefaultService, ValuesAreStoredAsTheirJsonTextAndReadAnew) {
    test::TestEnvironment env;
    auto& store = UserDefaultService::shared();
    store.setLogoApp("AppIcon_2");
    // Strings are stored with their JSON quotes.
    EXPECT_EQ(stored(store, Key::logoApp), "\"AppIcon_2\"");
    EXPECT_EQ(store.logoApp(), "AppIcon_2");

    store.setIsShowGuide(false);
    EXPECT_EQ(stored(store, Key::isShowGuide), "false");
    EXPECT_FALSE(store.isShowGuide());

    store.setUpdateSuggestionRequestCount(0);
    EXPECT_EQ(stored(store, Key::updateSuggestionRequestCount), "0");
    EXPECT_EQ(store.updateSuggestionRequestCount(), 0);

    store.setAdsConfig(AdsModel{1700000000});
    store.setAdsConfig(AdsModel{1700000100});  // the second write replaces the first whole
    EXPECT_EQ(stored(store, Key::adsConfig), R"({"interstitialLastTime":1700000100})");

    // A text written underneath, through the database, is seen at once.
    store.keyValueStore().setText("isFirstLaunch", "false");
    EXPECT_FALSE(store.isFirstLaunch());
    // A fresh instance over the same file reads what was written.
    EXPECT_EQ(UserDefaultService::resetSharedForTesting().logoApp(), "AppIcon_2");
}

TEST(UserDefaultService, UndecodableTextReadsAsDefaultAndStaysUntilTheNextWrite) {
    test::TestEnvironment env;
    auto& store = UserDefaultService::shared();
    struct Case {
        Key key;
        const char* text;
    };
    // Each case writes text its key cannot decode: "abc" and "2.5" where an integer is read, "1"
    // for a bool, bare text for a string, a readOption without bgColor, and an object where a list
    // is read. Earlier cases stay written, and every getter is checked each time.
    for (auto [key, text] : {Case{Key::updateSuggestionRequestCount, "abc"}, Case{Key::updateSuggestionRequestCount, "2.5"},
                             Case{Key::isFirstLaunch, "1"}, Case{Key::logoApp, "AppIcon_2"},
                             Case{Key::readOption, R"({"textSize":18,"textFont":2,"brightness":0.5})"},
                             Case{Key::whiteNoiseList, R"({"idNoise":"rain"})"}}) {
        store.keyValueStore().setText(UserDefaultService::rawValue(key), text);
        EXPECT_EQ(store.updateSuggestionRequestCount(), 4);
        EXPECT_TRUE(store.isFirstLaunch());
        EXPECT_EQ(store.logoApp(), "");
        EXPECT_EQ(store.readOption(), store.readOptionDefault());
        EXPECT_TRUE(store.whiteNoiseList().empty());
        // The read left the bad text in place rather than overwriting it with the default.
        EXPECT_EQ(stored(store, key), text);
    }
}

TEST(UserDefaultService, AValueOrBookThatCannotBeEncodedFailsToItsCallerAndLeavesTheStoredText) {
    test::TestEnvironment env;
    auto& store = UserDefaultService::shared();
    std::vector<StoreError> published;
    // Failed book writes are published from the writer's thread.
    std::mutex publishedMutex;  // book writes fail on the writer's thread
    DisposeBag bag;
    store.writeFailedPublisher
        .subscribe([&](const StoreError& e) {
            std::lock_guard lock(publishedMutex);
            published.push_back(e);
        })
        .disposed(bag);
    ReadOptionModel option{18, 2, 0.7f, "old"};
    store.setReadOption(option);
    const auto before = stored(store, Key::readOption);
    EXPECT_EQ(before, R"({"textSize":18,"textFont":2,"brightness":0.7,"bgColor":"old"})");

    // NaN has no JSON form, so this write fails and the stored text stays as before.
    option.brightness = std::numeric_limits<float>::quiet_NaN();
    const auto nan = store.setReadOption(option);
    ASSERT_FALSE(nan);
    EXPECT_EQ(nan.error()->kind, StoreError::Kind::unencodable);
    EXPECT_EQ(stored(store, Key::readOption), before);

    store.setLogoApp("ok");
    // Byte 0xFF is not valid UTF-8, so the text cannot be encoded and "ok" stays stored.
    EXPECT_FALSE(store.setLogoApp("bad\xFF"));
    EXPECT_EQ(store.logoApp(), "ok");

    // A book: neither the queued write nor the whole library writes anything, and both say so.
    store.setLibrary({book("1")});
    auto unencodable = book("1");
    unencodable.title = "bad\xFF";
    std::optional<StoreResult> saved;
    // The write is queued, so saved is set only after the flush.
    store.saveBook(std::make_shared<const BookModel>(unencodable), [&](const StoreResult& r) { saved = r; });
    store.flushLibraryWrites();
    ASSERT_TRUE(saved);
    ASSERT_FALSE(*saved);
    EXPECT_EQ(saved->error()->kind, StoreError::Kind::unencodable);
    // One bad book fails the whole library write, leaving only book 1.
    const auto library = store.setLibrary({book("2"), unencodable});
    ASSERT_FALSE(library);
    EXPECT_EQ(library.error()->kind, StoreError::Kind::unencodable);
    EXPECT_EQ(store.library(), std::vector<BookModel>{book("1")});
    std::lock_guard lock(publishedMutex);
    // Four failures were published: NaN, logo, saveBook and setLibrary.
    EXPECT_EQ(published.size(), 4u);
}

TEST(UserDefaultService, ReadingDefaultTakesTheBrightnessOnceWhenTheStoreIsCreated) {
    test::TestEnvironment env;
    // The default brightness is read when the shared store is created, so the later 0.9 is not
    // seen until a fresh instance.
    brightnessProvider().setBrightness(0.3f);
    auto& store = UserDefaultService::shared();
    brightnessProvider().setBrightness(0.9f);
    EXPECT_EQ(store.readOption().brightness, 0.3f);
    EXPECT_EQ(UserDefaultService::shared().readOption().brightness, 0.3f);
    EXPECT_TRUE(store.keyValueStore().keys().empty());

    EXPECT_EQ(UserDefaultService::resetSharedForTesting().readOption().brightness, 0.9f);
    // The provider is global, so it is cleared for the tests that follow.
    setBrightnessProvider(nullptr);
}

TEST(UserDefaultService, ABookThatNoLongerDecodesIsSetAsideWhenLoadedAndTheOthersLoad) {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    auto& store = UserDefaultService::shared();
    store.setLibrary({book("1"), book("2"), book("3")});
    KeyValueStore::RecordChange damage;
    // Puts the raw broken text in the record keyed "2".
    damage.put = {{"2", brokenBook}};
    ASSERT_TRUE(store.keyValueStore().changeRecords(damage));

    // A plain read leaves it out and changes nothing.
    EXPECT_EQ(store.library(), (std::vector<BookModel>{book("1"), book("3")}));
    // A plain read skips the record without removing it.
    EXPECT_EQ(store.keyValueStore().records().size(), 3u);

    env.advance(0.75);
    auto loaded = store.loadLibrary();
    EXPECT_EQ(loaded.books, (std::vector<BookModel>{book("1"), book("3")}));
    EXPECT_EQ(loaded.setAside, 1u);
    // The backup key joins "library_backup_", a whole second of the clock and the book's id.
    EXPECT_EQ(store.keyValueStore().text("library_backup_1700000000_2"), brokenBook);
    EXPECT_TRUE(console.contains("library_backup_1700000000_2"));
    EXPECT_EQ(store.keyValueStore().records().size(), 2u);
    // Nothing is left to set aside on a second load.
    EXPECT_EQ(store.loadLibrary().setAside, 0u);
}

TEST(UserDefaultService, KeysAreTheirCaseNames) {
    // Listed in enum order, so each name's position must equal its key's value.
    const char* names[] = {"isFirstLaunch", "isEnterBackground", "isFirstOpen", "isSetExampleBook", "isShowGuide",
                           "adsConfig", "logoApp", "ratingConfig", "library", "countryId", "readOption", "optionsSum",
                           "bookAppModel", "versionFetchData", "authenConfig", "isCreateFolderImage", "suggestionBook",
                           "updateSuggestionRequestCount", "whiteNoiseList"};
    int index = 0;
    for (auto name : names) {
        auto key = UserDefaultService::keyFromRawValue(name);
        ASSERT_TRUE(key) << name;
        EXPECT_EQ(static_cast<int>(*key), index++);
        EXPECT_EQ(UserDefaultService::rawValue(*key), name);
    }
    // Matching is case-sensitive, and backup record names are not keys.
    EXPECT_FALSE(UserDefaultService::keyFromRawValue("IsFirstLaunch"));
    EXPECT_FALSE(UserDefaultService::keyFromRawValue("library_backup_1"));
}
