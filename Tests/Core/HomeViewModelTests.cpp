/*
 * Checks how the home screen lays books out and names suggestion covers. shelfRows puts a
 * placeholder record whose id is "0" ahead of the books and cuts the list into rows of three.
 * suggestionCoverName picks among thirteen sample cover names by position. The helpers build
 * numbered books and reduce rows to their ids, so each case compares plain strings.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Platform/RemoteConfigFileSource.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/TestEnvironment.h"
#include "ViewModels/HomeViewModel.h"

using namespace vireloom;

namespace {

struct Fixture {
    test::TestEnvironment env;
    std::filesystem::path configFile = env.home / "remote.json";
    Fixture() {
        std::ofstream(configFile) << "{}";
        RemoteConfigService::setShared(
            std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigFileSource>(configFile)));
    }
    UserDefaultService& settings() { return UserDefaultService::shared(); }
};

// Builds n records whose ids run b1 to bn, as the expected rows show.
std::vector<BookModel> books(int n) {
    return test::numberedBooks(n, [](int i) { return test::BookBuilder("b" + std::to_string(i)); });
}

// Keeps the row structure and replaces each book by its id, giving a printable comparison.
std::vector<std::vector<std::string>> ids(const std::vector<std::vector<BookModel>>& rows) {
    std::vector<std::vector<std::string>> out;
    for (const auto& row : rows) {
        out.emplace_back();
        for (const auto& b : row) out.back().push_back(b.id);
    }
    return out;
}

}  // namespace

TEST(HomeViewModel, ShelfRowsLeadWithTheAddBookItemThreeToAPlank) {
    using Rows = std::vector<std::vector<std::string>>;
    struct Case {
        int books;
        Rows rows;
    };
    // With 3 books there are 4 items, placeholder included, so they fill one row of three and one
    // row of one. With 0 books there is still a single row, holding only the placeholder.
    for (const Case& c : {Case{0, {{"0"}}},
                          Case{2, {{"0", "b1", "b2"}}},
                          Case{3, {{"0", "b1", "b2"}, {"b3"}}},
                          Case{5, {{"0", "b1", "b2"}, {"b3", "b4", "b5"}}}}) {
        EXPECT_EQ(ids(HomeViewModel::shelfRows(books(c.books))), c.rows) << c.books << " books";
    }
    // n books make ceil((n + 1) / 3) planks: twelve need a fifth.
    EXPECT_EQ(HomeViewModel::shelfRows(books(11)).size(), 4u);
    EXPECT_EQ(HomeViewModel::shelfRows(books(12)).size(), 5u);
    // The placeholder is an otherwise empty record.
    BookModel expected;
    expected.id = "0";
    EXPECT_EQ(HomeViewModel::shelfRows({}).front().front(), expected);
}

TEST(HomeViewModel, SuggestionCoversCycleThroughTheThirteenSamples) {
    // Position 13 wraps back to sample 1, so the name number is position modulo 13 plus one.
    for (auto [position, name] : std::vector<std::pair<std::size_t, std::string>>{
             {0, "book_sample_1"}, {1, "book_sample_2"}, {12, "book_sample_13"}, {13, "book_sample_1"}, {14, "book_sample_2"}})
        EXPECT_EQ(HomeViewModel::suggestionCoverName(position), name) << position;
}

