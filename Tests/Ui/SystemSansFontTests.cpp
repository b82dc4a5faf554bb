#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>

#include "Extensions/AppFonts.h"
#include "Views/Detail/FontTextButton.h"
#include "Support/Ui/ScreenTest.h"

using namespace vireloom;

// A fresh world per test (the screen tests' fixture).
class SystemSansFont : public test::ScreenTest {};

// Style 0 is the platform's system font: the desktop's general font when it names an installed
// one, else Liberation Sans (headless, Qt's generic "Sans Serif" is no desktop's choice); never
// the serif faces around it.
TEST_F(SystemSansFont, StyleZeroIsASansFaceAndTheOthersKeepTheirs) {
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const bool desktopNamesOne = general.family().compare("Sans Serif", Qt::CaseInsensitive) != 0 &&
                                 QFontDatabase::families().contains(general.family(), Qt::CaseInsensitive);
    const QString expected = desktopNamesOne ? QFontInfo(general).family() : QString("Liberation Sans");

    const QFont font = systemSansFont(17, true);
    EXPECT_EQ(QFontInfo(font).family(), expected);
    EXPECT_EQ(font.pixelSize(), 17);
    EXPECT_TRUE(QFontInfo(font).bold());

    FontTextButton button;
    const QString faces[] = {expected, QFontInfo(appFont(36, FontStyle::Regular)).family(),
                             QFontInfo(timesNewRomanFont(36, FontStyle::Regular)).family()};
    for (int index = 0; index < 3; ++index) {
        button.configure(index, "Aa", false, false);
        EXPECT_EQ(QFontInfo(button.textLabel()->font()).family(), faces[index]) << index;
        EXPECT_EQ(button.textLabel()->font().pixelSize(), 36) << index;
    }
    EXPECT_NE(faces[0], faces[1]) << "the sample of style 0 differs from the app's serif";
    EXPECT_NE(faces[0], faces[2]);
}
