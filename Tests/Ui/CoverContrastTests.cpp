/*
 * Checks that title and author text printed over book covers stays readable. Each surface is
 * rendered with and without its labels, and the pixels the labels change are taken as glyphs. Each
 * glyph is scored by contrastRatio of the label's colour against the bare cover pixel beneath it,
 * and must reach at least 4.5. The same measure covers the search list's positional covers, the
 * shelf's add-book cell and the lock-screen artwork, where the text colour is read from the image.
 * One further test requires the luminance values known ahead for bundled covers, and the text
 * colour chosen from them, to equal what the images themselves give.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "Components/Others/CoverTextColor.h"
#include "Components/Others/ElidedLabel.h"
#include "Components/Others/LineLimitedLabel.h"
#include "Extensions/Palette.h"
#include "Extensions/AppImage.h"
#include "Framework/AnimatedValue.h"
#include "Managers/MiniPlayerManager.h"
#include "Models/BookModel.h"
#include "Models/BookSearchModel.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/FreshStores.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/ScreenTest.h"
#include "ViewModels/BookCoverTable.h"
#include "Views/Audio/AudioChapterDetailView.h"
#include "Views/Home/AddBookCell.h"
#include "Views/Home/BookHomeCell.h"
#include "Views/Onboarding/OnboardingCoverTable.h"
#include "Views/Onboarding/OnboardingThumbCell.h"
#include "Views/Overview/CoverBookCell.h"
#include "Views/Overview/ThumbBookSumarizeView.h"
#include "Views/Search/BookCell.h"
#include "Views/Search/BookSearchCell.h"

using namespace vireloom;

namespace {

// One long title and author are printed on every surface, so all covers are judged on the same
// text.
const std::string kTitle = "The Long Way Home Through the Quiet Hills";
const std::string kAuthor = "Marguerite Okonkwo-Lindqvist";

// The image is filled with cream before painting, so areas the widget leaves transparent read the
// same in both renders and never count as changed.
QImage render(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(colorCream());
    QPainter painter(&image);
    widget->render(&painter);
    return image;
}

// Result for one surface. worst starts at 21, the top of the contrast-ratio scale (white against
// black), so any glyph lowers it. If no glyph is found it stays at 21 and would pass any
// threshold, which is why glyphPixels is checked as well.
struct Measure {
    double worst = 21;  // the lowest contrast found under a glyph
    int glyphPixels = 0;
};

// The text's pixels are those that change when the labels are drawn; each is measured against the
// cover pixel under it (the same place drawn without the labels).
Measure measure(QWidget* surface, const std::vector<QLabel*>& labels) {
    // Order matters: the labelled render comes first, then every label is hidden for the bare
    // render and restored to its earlier visibility, leaving the widget as it was found.
    const QImage with = render(surface);
    std::vector<bool> shown;
    for (QLabel* label : labels) {
        shown.push_back(label->isVisible());
        label->setVisible(false);
    }
    const QImage without = render(surface);
    for (size_t i = 0; i < labels.size(); ++i) labels[i]->setVisible(shown[i]);
    Measure m;
    for (QLabel* label : labels) {
        // Labels that are hidden or empty draw nothing and are skipped; isVisibleTo is judged
        // relative to the surface, so a label hidden through any parent in between is skipped too.
        if (!label->isVisibleTo(surface) || label->text().isEmpty()) continue;
        const QColor text = label->palette().color(QPalette::WindowText);
        // The label's rectangle is mapped into surface coordinates and clamped to the image, so a
        // label that overhangs the surface is measured only where it was drawn.
        const QRect area(label->mapTo(surface, QPoint()), label->size());
        for (int y = std::max(0, area.top()); y <= std::min(area.bottom(), with.height() - 1); ++y)
            for (int x = std::max(0, area.left()); x <= std::min(area.right(), with.width() - 1); ++x) {
                const QColor a = with.pixelColor(x, y), b = without.pixelColor(x, y);
                // A pixel counts as glyph only when some channel moved by 24 or more, which leaves
                // out faint anti-aliased edges. For example, (200,180,160) against (210,185,150)
                // differs by at most 10 and is skipped.
                const int change = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                             std::abs(a.blue() - b.blue())});
                if (change < 24) continue;
                ++m.glyphPixels;
                // The label's palette colour, not the blended pixel, is scored against the bare
                // cover pixel, so the score is for the intended colour on that exact spot.
                m.worst = std::min(m.worst, contrastRatio(text, b));
            }
    }
    return m;
}

// One screen that prints text on a cover: a name for failure messages and gallery file names, the
// widget's size, and a factory. The factory hands the widget's ownership out through made and
// returns raw label pointers into it, which stay valid only while made lives.
struct Surface {
    const char* screen;
    QSize size;
    // Shows `cover` with the title and the author; returns the labels printed on the cover.
    std::function<std::vector<QLabel*>(QWidget* parent, const QString& cover, std::unique_ptr<QWidget>& made)> make;
};

// A book with id "b" whose thumbnail is the cover name, for the surfaces that configure from a
// whole model.
BookModel bookOn(const QString& cover) {
    return test::BookBuilder("b").title(kTitle).author(kAuthor).thumb(cover.toStdString());
}

const std::vector<Surface>& surfaces() {
    // Built on the first call and reused by every test; each entry resizes its widget before
    // configuring it and returns the two labels printed on the cover.
    static const std::vector<Surface> all{
        {"home shelf", {64, 88}, [](QWidget*, const QString& cover, std::unique_ptr<QWidget>& made) {
             auto cell = std::make_unique<BookHomeCell>();
             cell->resize(64, 88);
             cell->configureBook(bookOn(cover), cover);
             std::vector<QLabel*> labels{cell->titleLabel(), cell->authorLabel()};
             made = std::move(cell);
             return labels;
         }},
        {"home suggestions", {89, 122}, [](QWidget*, const QString& cover, std::unique_ptr<QWidget>& made) {
             auto cell = std::make_unique<BookHomeCell>();
             cell->resize(89, 122);
             cell->configureSuggestedBook({kTitle, "", kAuthor, {}}, cover);
             std::vector<QLabel*> labels{cell->titleLabel(), cell->authorLabel()};
             made = std::move(cell);
             return labels;
         }},
        {"overview covers", {111, 156}, [](QWidget*, const QString& cover, std::unique_ptr<QWidget>& made) {
             auto cell = std::make_unique<CoverBookCell>();
             cell->resize(111, 156);
             cell->configure(cover, QString::fromStdString(kTitle), QString::fromStdString(kAuthor));
             std::vector<QLabel*> labels{cell->titleLabel(), cell->authorLabel()};
             made = std::move(cell);
             return labels;
         }},
        {"onboarding strip", {120, 150}, [](QWidget*, const QString& cover, std::unique_ptr<QWidget>& made) {
             auto cell = std::make_unique<OnboardingThumbCell>();
             cell->resize(120, 150);
             cell->configureThumbCell({cover.toStdString(), kTitle, kAuthor});
             std::vector<QLabel*> labels{cell->titleLabel(), cell->authorLabel()};
             made = std::move(cell);
             return labels;
         }},
        {"search results", {175, 293}, [](QWidget*, const QString& cover, std::unique_ptr<QWidget>& made) {
             auto cell = std::make_unique<BookCell>();
             cell->resize(175, 293);
             cell->fill(QString::fromStdString(kTitle), QString::fromStdString(kAuthor), "A subtitle", cover);
             std::vector<QLabel*> labels{cell->thumbTitleLabel(), cell->thumbAuthorLabel()};
             made = std::move(cell);
             return labels;
         }},
        {"overview page", {393, 280}, [](QWidget*, const QString& cover, std::unique_ptr<QWidget>& made) {
             auto view = std::make_unique<ThumbBookSumarizeView>();
             view->resize(393, 280);
             view->configureThumb(cover, QString::fromStdString(kTitle), QString::fromStdString(kAuthor));
             std::vector<QLabel*> labels{view->titleLabel(), view->authorLabel()};
             made = std::move(view);
             return labels;
         }},
        {"chapter player", {240, 160}, [](QWidget*, const QString& cover, std::unique_ptr<QWidget>& made) {
             auto view = std::make_unique<AudioChapterDetailView>();
             view->resize(240, 160);
             view->configureBookHeader(bookOn(cover));
             std::vector<QLabel*> labels{view->titleBookLabel(), view->authorBookLabel()};
             made = std::move(view);
             return labels;
         }},
    };
    return all;
}

}  // namespace

// A fresh world per test (the screen tests' fixture).
class CoverContrast : public test::ScreenTest {};

TEST_F(CoverContrast, EveryCoverKeepsItsTitleAndAuthorLegibleOnEveryScreen) {
    // Animation frames are turned off so the renders do not depend on how far an animation has
    // run.
    AnimatedValue::setFramesEnabled(false);
    test::freshStores(env);
    double lowest = 21;
    std::vector<QString> covers;
    // The 13 sample covers are tried on each of the 7 surfaces, 91 measurements in all.
    for (int i = 1; i <= 13; ++i) covers.push_back(QString("book_sample_%1").arg(i));
    for (const Surface& surface : surfaces()) {
        for (const QString& cover : covers) {
            std::unique_ptr<QWidget> made;
            // No parent is given; made owns the widget until the end of this iteration, which also
            // keeps the returned labels valid.
            const auto labels = surface.make(nullptr, cover, made);
            made->show();
            // Advancing by zero runs work already queued on the test clock before rendering.
            env.advance(0);
            const Measure m = measure(made.get(), labels);
            // More than 20 glyph pixels shows the labels were actually drawn; without this check a
            // surface with no text would pass with worst still at 21.
            EXPECT_GT(m.glyphPixels, 20) << surface.screen << " " << cover.toStdString() << ": no text drawn";
            EXPECT_GE(m.worst, 4.5) << surface.screen << " " << cover.toStdString();
            lowest = std::min(lowest, m.worst);
            // Only covers 6 and 7 are saved, with the spaces in the screen name turned into dashes
            // for the file name.
            if (cover == "book_sample_7" || cover == "book_sample_6")
                test::saveGalleryShot(made.get(), QString("Cover-%1-%2").arg(surface.screen).arg(cover).replace(' ', '-'),
                                      colorCream());
        }
    }

    // The search list's covers come from the cover table by position.
    for (int position = 0; position < BookCoverTable::count; ++position) {
        // Each position makes the search cell pick its cover from the table, so every table entry
        // is measured once in a 142 by 300 cell.
        BookSearchCell cell;
        cell.resize(142, 300);
        cell.configureBookSearchCell({kTitle, "", kAuthor, {}}, position);
        cell.show();
        const Measure m = measure(&cell, {cell.titleThumbLabel(), cell.authorThumbLabel()});
        EXPECT_GT(m.glyphPixels, 20) << "search list, position " << position;
        EXPECT_GE(m.worst, 4.5) << "search list, position " << position;
        lowest = std::min(lowest, m.worst);
    }
    // The lowest score over all surfaces and positions is recorded in the test report to two
    // decimals.
    RecordProperty("lowestContrast", QString::number(lowest, 'f', 2).toStdString());
}

TEST_F(CoverContrast, TheBundledCoversTextColoursKnownAheadAreTheOnesTheirPixelsGive) {
    // Light text from black to white and the screens' own: the choice over the cover's name (known ahead)
    // against the choice over its image (measured now).
    std::vector<QColor> lights = {Qt::white, colorOffWhite(), colorCream()};
    for (int grey = 0; grey <= 255; grey += 5) lights.push_back(QColor(grey, grey, grey));
    std::string table;
    for (int i = 0; i < BookCoverTable::count; ++i) {
        // Every table entry must load as an image and yield a measured luminance; ASSERT stops the
        // test at the first one that does not.
        const QString name = QString::fromStdString(BookCoverTable::entry(i));
        const auto image = AppImage::named(name);
        ASSERT_TRUE(image) << name.toStdString();
        const auto measured = coverLuminance(*image);
        ASSERT_TRUE(measured) << name.toStdString();
        const auto known = bundledCoverLuminance(name);
        // A missing known value fails the test and skips the comparisons that need it, while the
        // image-based colour checks below still run.
        EXPECT_TRUE(known) << name.toStdString() << " is not known ahead";
        if (known) {
            // EXPECT_DOUBLE_EQ tolerates only a few units in the last place, so the known values
            // must match the measured ones to full precision.
            EXPECT_DOUBLE_EQ(known->darkest, measured->darkest) << name.toStdString();
            EXPECT_DOUBLE_EQ(known->lightest, measured->lightest) << name.toStdString();
        }
        // 17 significant digits are enough for any double to read back as the same value; each
        // line is a brace entry holding the name, darkest and lightest.
        table += "{\"" + name.toStdString() + "\", {" + QString::number(measured->darkest, 'g', 17).toStdString() +
                 ", " + QString::number(measured->lightest, 'g', 17).toStdString() + "}},\n";
        // For every light colour, the choice made from the cover's name alone must equal the
        // choice made from its pixels.
        for (const QColor& light : lights)
            EXPECT_EQ(coverTextColor(name, light), coverTextColor(*image, light))
                << name.toStdString() << " under " << light.name().toStdString();
    }
    // The table of current measurements is printed only when some check in this test failed.
    if (HasFailure()) std::printf("The covers as measured now:\n%s", table.c_str());
}

TEST_F(CoverContrast, TheShelfsAddBookLabelReadsOnItsCover) {
    // Shown at the shelf's 64 by 88 size without any configuration, the cell's label must be
    // near-black and still reach 4.5 against what lies under it.
    AddBookCell cell;
    cell.resize(64, 88);
    cell.show();
    env.advance(0);
    const Measure m = measure(&cell, {cell.titleLabel()});
    EXPECT_EQ(cell.titleLabel()->palette().color(QPalette::WindowText), colorNearBlack());
    EXPECT_GT(m.glyphPixels, 20);
    EXPECT_GE(m.worst, 4.5);
    RecordProperty("lowestContrast", QString::number(m.worst, 'f', 2).toStdString());
    test::saveGalleryShot(&cell, "Cover-add-book", colorCream());
}

TEST_F(CoverContrast, TheLockScreenArtworkKeepsItsTitlesLegibleOnEveryCover) {
    double lowest = 21;
    for (int i = 1; i <= 13; ++i) {
        const QString name = QString("book_sample_%1").arg(i);
        // Adds the cover name to every failure reported in this iteration.
        SCOPED_TRACE(name.toStdString());
        const auto cover = AppImage::named(name);
        ASSERT_TRUE(cover);
        // The artwork is rendered once with the title and a chapter line and once with empty
        // strings, both converted to ARGB32 so pixelColor compares like with like.
        const QImage with = MiniPlayerManager::renderArtwork(cover, QString::fromStdString(kTitle), "Chapter 3: The Ford")
                                .convertToFormat(QImage::Format_ARGB32);
        const QImage without = MiniPlayerManager::renderArtwork(cover, "", "").convertToFormat(QImage::Format_ARGB32);
        // The text's colour is where drawing it changed the cover most; every pixel it changed is
        // measured against the cover under it.
        const auto change = [&](int x, int y) {
            // The change at a pixel is the largest per-channel difference between the two renders.
            const QColor a = with.pixelColor(x, y), b = without.pixelColor(x, y);
            return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
        };
        QPoint strongest;
        int most = -1, glyphPixels = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (const int c = change(x, y); c > most) most = c, strongest = QPoint(x, y);
        const QColor text = with.pixelColor(strongest);
        double worst = 21;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x) {
                // Glyph pixels use the same threshold of 24 as measure(), and cover pixels that
                // are not fully opaque are left out.
                if (change(x, y) < 24 || without.pixelColor(x, y).alpha() < 255) continue;
                ++glyphPixels;
                worst = std::min(worst, contrastRatio(text, without.pixelColor(x, y)));
            }
        // A floor of 200 glyph pixels shows that both text lines were drawn.
        EXPECT_GT(glyphPixels, 200);
        EXPECT_GE(worst, 4.5);
        lowest = std::min(lowest, worst);
        if (i == 7 || i == 6) {
            // Artwork for covers 6 and 7 is written to the folder named by VIRELOOM_SCREENSHOTS
            // only when that variable is set and not empty.
            const QString folder = qEnvironmentVariable("VIRELOOM_SCREENSHOTS");
            if (!folder.isEmpty()) with.save(QString("%1/Artwork-lock-screen-%2.png").arg(folder, name));
        }
    }
    RecordProperty("lowestContrast", QString::number(lowest, 'f', 2).toStdString());
}
