#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Models/BookModel.h"

using namespace vireloom;

namespace {

// A book of three chapters "c0".."c2" whose contents differ.
BookModel threeChapters(const std::string& id) {
    BookModel book;
    book.id = id;
    book.chapters = {ChapterModel{"c0", "Chapter 0", std::string(300, 'a'), {}, true, std::nullopt},
                     ChapterModel{"c1", "Chapter 1", std::string(301, 'b'), {}, true, std::nullopt},
                     ChapterModel{"c2", "Chapter 2", std::string(302, 'c'), {}, true, std::nullopt}};
    return book;
}

}  // namespace

TEST(ChapterList, CopiesShareTheirChaptersUntilOneChangesThemAndNeverSeeEachOthersChanges) {
    const BookModel original = threeChapters("b");
    BookModel copy = original;
    EXPECT_TRUE(copy.chapters.sharesWith(original.chapters));

    // Reading, even through a copy that may write, leaves them shared.
    const BookModel& reader = copy;
    EXPECT_EQ(reader.chapters[1].title, "Chapter 1");
    EXPECT_EQ(std::count_if(reader.chapters.begin(), reader.chapters.end(), [](const auto& c) { return c.isDoneSummarise; }), 3);
    EXPECT_TRUE(copy.chapters.sharesWith(original.chapters));

    // Each way of writing changes the copy alone.
    copy.chapters[1].content = "changed";
    EXPECT_FALSE(copy.chapters.sharesWith(original.chapters));
    EXPECT_EQ(original.chapters[1].content, std::string(301, 'b'));
    BookModel second = original;
    for (auto& chapter : second.chapters) chapter.chapterAudio = "audio";
    second.chapters.push_back(ChapterModel{"c9", "Added", "", {}, false, std::nullopt});
    EXPECT_EQ(original.chapters.size(), 3u);
    EXPECT_FALSE(original.chapters[0].chapterAudio);
    BookModel third = copy;
    third.chapters.clear();
    EXPECT_EQ(copy.chapters.size(), 3u);
    EXPECT_EQ(copy.chapters[1].content, "changed");

    // Equal is equal whether shared or not; a list written into from empty is the list's own.
    EXPECT_NE(copy, original);
    copy.chapters[1].content = original.chapters[1].content;
    EXPECT_EQ(copy, original);
    EXPECT_FALSE(copy.chapters.sharesWith(original.chapters));
    third.chapters.emplace_back(original.chapters[0]);
    EXPECT_EQ(third.chapters.size(), 1u);
    EXPECT_TRUE(third.chapters.sharesWith(third.chapters));
}
