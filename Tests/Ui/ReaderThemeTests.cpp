/*
 * Checks the reader's colour themes. Every mode must fill each colour role and the player thumb,
 * keep text apart from its page and on-fill text apart from its fill, and be found by its exact
 * lowercase name only, with readerThemeOrLog logging a miss. Also checks that observeReadingMode
 * sends the current mode first and then each change, but only while its owner QObject lives.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Services/ModelManagerImpl.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

namespace {

// Every colour role of the theme, so a role added without a colour in some mode is caught.
const std::vector<QColor ReaderTheme::*>& colourRoles() {
    // Pointers to members let one loop check every role in every mode; a role left out of this
    // list goes unchecked.
    static const std::vector<QColor ReaderTheme::*> roles{
        &ReaderTheme::page,          &ReaderTheme::text,         &ReaderTheme::icon,          &ReaderTheme::secondaryText,
        &ReaderTheme::caption,
        &ReaderTheme::chapterNumber, &ReaderTheme::hairline,     &ReaderTheme::divider,       &ReaderTheme::track,
        &ReaderTheme::progressTrack, &ReaderTheme::fill,         &ReaderTheme::onFill,        &ReaderTheme::card,
        &ReaderTheme::keyIdea,       &ReaderTheme::shareCard,    &ReaderTheme::shareButtonText, &ReaderTheme::toolButton,
        &ReaderTheme::toolMarker,    &ReaderTheme::optionButton, &ReaderTheme::playerFill,    &ReaderTheme::playerTrack};
    return roles;
}

}  // namespace

TEST(ReaderTheme, EachModeNamesEveryRoleAndOnlyExactNamesAreModes) {
    test::TestEnvironment env;
    for (ReadingMode mode : {ReadingMode::dark, ReadingMode::light, ReadingMode::old}) {
        const ReaderTheme& theme = readerTheme(mode);
        // A default-constructed QColor is invalid, so a role never given a colour in some mode
        // fails here.
        for (QColor ReaderTheme::*role : colourRoles()) EXPECT_TRUE((theme.*role).isValid());
        EXPECT_FALSE(theme.playerThumb.isEmpty());
        // Text must stand out from its page, and text on a fill from the fill.
        EXPECT_NE(theme.text, theme.page);
        EXPECT_NE(theme.onFill, theme.fill);
    }
    EXPECT_EQ(readerThemeNamed("dark"), &readerTheme(ReadingMode::dark));
    EXPECT_EQ(readerThemeNamed("light"), &readerTheme(ReadingMode::light));
    EXPECT_EQ(readerThemeNamed("old"), &readerTheme(ReadingMode::old));
    EXPECT_EQ(readerTheme(ReadingMode::dark).page, colorCharcoal());
    EXPECT_EQ(readerTheme(ReadingMode::old).page, colorOldPaper());

    test::ConsoleCapture console;
    // A name differing only in case, an empty name and an unknown name all miss, so matching is
    // exact.
    for (QString other : {"Dark", "", "sepia"}) {
        EXPECT_EQ(readerThemeNamed(other), nullptr) << other.toStdString();
        EXPECT_EQ(readerThemeOrLog(other), nullptr) << other.toStdString();
    }
    // Only the log line for sepia is asserted; nothing is checked about logging for the other two
    // names.
    EXPECT_TRUE(console.contains("out scale sepia"));
}

TEST(ReaderTheme, TheObserverSendsTheCurrentModeThenEachChangeWhileItsOwnerLives) {
    test::TestEnvironment env;
    ModelManagerImpl::shared().setReadingMode("old");
    // Runs what is pending without moving time, so the stored mode is in place before the observer
    // subscribes.
    env.advance(0);
    auto owner = std::make_unique<QObject>();
    std::vector<QString> seen;
    DisposeBag bag;
    observeReadingMode(ModelManagerImpl::shared(), owner.get(), [&](const QString& mode) { seen.push_back(mode); })
        .disposed(bag);
    env.advance(0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "old") << "the current mode first";

    ModelManagerImpl::shared().setReadingMode("dark");
    env.advance(0);
    EXPECT_EQ(seen.back(), "dark");

    // Once the owner is gone nothing is applied, though the subscription itself still lives.
    const size_t before = seen.size();
    // Destroying the owner stops delivery even though the bag still holds the subscription, so the
    // count stays at `before`.
    owner.reset();
    ModelManagerImpl::shared().setReadingMode("light");
    env.advance(0);
    EXPECT_EQ(seen.size(), before);
}
