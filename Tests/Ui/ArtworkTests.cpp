/*
 * Checks the bundled artwork through AppImage: each name from a fixed list, plus each "icon" or
 * "thumb" named in two bundled JSON files, must load, have a positive width and leave some
 * non-transparent pixel when drawn at 48x48. Full-screen pictures and book covers must have their
 * expected sizes, and they are drawn into contact sheets. These sheets are written only when
 * VIRELOOM_SCREENSHOTS names a folder. The last test reads SvgPictures' render counter around
 * repeated ImageView paints. It expects vectors to be drawn only when the size, pixel ratio or
 * tint is new, and each kept picture to match a direct draw.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <set>

#include "Components/Others/ImageView.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/SvgPictures.h"
#include "Io/Bundle.h"
#include "Support/Ui/Gallery.h"

using namespace vireloom;

namespace {

// Yields 46 names: 15 standalone, 10 category icons, 8 onboarding pages (versions 1–2, pages 1–4)
// and 13 book samples.
QStringList namedArtwork() {
    QStringList names{"ic_chevron_left", "ic_close", "ic_magnifying_glass", "ic_empty", "ic_open", "ic_select",
                      "ic_unselect", "ic_hand", "icon_morvane", "ic_rain", "ic_forest", "ic_bubble", "ic_airplane",
                      "ic_wind", "LaunchImage"};
    for (const char* category : {"business", "psychology", "self_help", "history", "science", "philosophy", "health",
                                 "biography", "fiction", "personal_development"})
        names << QString("ic_category_") + category;
    for (int version : {1, 2})
        for (int page = 1; page <= 4; ++page) names << QString("onboarding_v%1_%2").arg(version).arg(page);
    for (int i = 1; i <= 13; ++i) names << QString("book_sample_%1").arg(i);
    return names;
}

// Every "icon" and "thumb" text in a document, also inside values that are JSON texts themselves.
void collectImageNames(const nlohmann::json& node, std::set<std::string>& out) {
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            // After a match the value is still recursed into, so a string value is also tried as
            // nested JSON; a plain image name fails that parse and adds nothing.
            if ((it.key() == "icon" || it.key() == "thumb") && it.value().is_string()) out.insert(it.value());
            collectImageNames(it.value(), out);
        }
    } else if (node.is_array()) {
        for (const auto& item : node) collectImageNames(item, out);
    } else if (node.is_string()) {
        // With exceptions off, text that is not JSON yields a discarded value instead of throwing;
        // scalars such as a parsed "42" are not structured, so only objects and arrays are
        // searched.
        auto inner = nlohmann::json::parse(node.get<std::string>(), nullptr, false);
        if (!inner.is_discarded() && inner.is_structured()) collectImageNames(inner, out);
    }
}

}  // namespace

TEST(Artwork, EveryNamedImageLoadsByPlainNameAndDrawsSomething) {
    QStringList names = namedArtwork();
    // The bundled resource files name images too; they must all be there.
    for (const char* file : {"RemoteConfigDefaults.json", "data_onboarding.json"}) {
        auto text = Bundle::main().readText(file);
        // A resource file that is not in the bundle is skipped, not failed.
        if (!text) continue;
        std::set<std::string> referenced;
        // A file that does not parse gives a discarded value, which is neither object, array nor
        // string, so it adds no names.
        collectImageNames(nlohmann::json::parse(*text, nullptr, false), referenced);
        for (const auto& name : referenced) names << QString::fromStdString(name);
    }
    // Names that are both listed and referenced are checked once and take a single grid cell.
    names.removeDuplicates();

    const int cell = 96, columns = 8;
    // Rows are rounded up: for example, 46 names give (46 + 7) / 8 = 6 rows, so the sheet is
    // 768x576.
    QImage sheet(columns * cell, ((names.size() + columns - 1) / columns) * cell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(colorCream());
    QPainter painter(&sheet);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        auto image = AppImage::named(names[i]);
        // Stops the whole test, because the lines below dereference the optional.
        ASSERT_TRUE(image.has_value());
        EXPECT_GT(image->size().width(), 0);
        const QImage drawn = image->toImage(QSize(48, 48));
        bool inked = false;
        // The scan stops at the first pixel with any alpha.
        for (int y = 0; y < drawn.height() && !inked; ++y)
            for (int x = 0; x < drawn.width() && !inked; ++x) inked = qAlpha(drawn.pixel(x, y)) > 0;
        EXPECT_TRUE(inked);
        // An 8-pixel margin on each side leaves an 80x80 box inside each 96-pixel cell.
        image->paintAspectFit(painter, QRectF((i % columns) * cell + 8, (i / columns) * cell + 8, cell - 16, cell - 16));
    }
    painter.end();
    const QString folder = qEnvironmentVariable("VIRELOOM_SCREENSHOTS");
    if (!folder.isEmpty()) sheet.save(folder + "/Artwork.png");

    // Only plain names are looked up.
    for (const char* bad : {"../Resources/ic_close", "", "ic_close/..", "no_such_image"})
        EXPECT_FALSE(AppImage::named(bad).has_value()) << bad;
}

TEST(Artwork, FullScreenPicturesAndCoversRenderAtTheirSize) {
    // Nine 200-pixel strips; 430 rows fit a 426-tall picture with a 2-pixel margin.
    QImage pictures(9 * 200, 430, QImage::Format_ARGB32_Premultiplied);
    pictures.fill(Qt::white);
    QPainter sheet(&pictures);
    int index = 0;
    for (const char* name : {"LaunchImage", "onboarding_v1_1", "onboarding_v1_2", "onboarding_v1_3", "onboarding_v1_4",
                             "onboarding_v2_1", "onboarding_v2_2", "onboarding_v2_3", "onboarding_v2_4"}) {
        auto image = AppImage::named(name);
        ASSERT_TRUE(image.has_value()) << name;
        EXPECT_EQ(image->size(), QSizeF(393, 852)) << name;
        ImageView view;
        view.setImage(image);
        view.setContentMode(ImageView::ContentMode::aspectFill);
        view.resize(393, 852);
        test::saveGalleryShot(&view, QString("Picture-") + name, colorCream());
        // 196.5x426 is exactly half of 393x852, so this plain paint keeps the proportions.
        image->paint(sheet, QRectF(index++ * 200 + 2, 2, 196.5, 426));
    }
    sheet.end();
    QImage covers(13 * 110, 160, QImage::Format_ARGB32_Premultiplied);
    covers.fill(colorCream());
    QPainter painter(&covers);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 1; i <= 13; ++i) {
        auto image = AppImage::named(QString("book_sample_%1").arg(i));
        ASSERT_TRUE(image.has_value());
        // The covers are drawn below at 100x150, half of this size.
        EXPECT_EQ(image->size(), QSizeF(200, 300));
        image->paint(painter, QRectF((i - 1) * 110 + 5, 5, 100, 150));
    }
    painter.end();
    const QString folder = qEnvironmentVariable("VIRELOOM_SCREENSHOTS");
    if (!folder.isEmpty()) {
        covers.save(folder + "/Covers.png");
        pictures.save(folder + "/Pictures.png");
    }
}

TEST(Artwork, APictureIsDrawnFromItsVectorsOncePerSizeAndPixelRatio) {
    // Empties the pixmap cache so that the first case really meets a size no earlier test has
    // drawn.
    QPixmapCache::clear();
    auto image = AppImage::named("ic_forest");
    ASSERT_TRUE(image.has_value());
    ImageView view;
    view.setImage(image);
    view.resize(80, 80);
    // A view's paint into an image of `ratio` device pixels per point, as a window's backing store takes it.
    const auto paintView = [&view](qreal ratio) {
        // The image holds device pixels, for example 120x120 for an 80x80 view at ratio 1.5; the
        // device pixel ratio makes painters see 80x80 points.
        QImage out((QSizeF(view.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        out.setDevicePixelRatio(ratio);
        out.fill(Qt::white);
        view.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
        return out;
    };
    struct Case {
        const char* what;
        QSize size;
        qreal ratio;
        QColor tint;
        int renders;  // vector renders over the 5 paints
    };
    // The cases depend on order: each expected count assumes the cache state left by the ones
    // before it, so "the same size again" renders nothing only because the first case drew 80x80
    // at ratio 1.
    const Case cases[] = {
        {"a new size", {80, 80}, 1, {}, 1},
        {"the same size again", {80, 80}, 1, {}, 0},
        {"another pixel ratio", {80, 80}, 1.5, {}, 1},
        {"another size", {60, 40}, 1.5, {}, 1},
        {"tinted, at a size the tint's layer has not met", {50, 50}, 1, Qt::red, 1},
        {"tinted again", {50, 50}, 1, Qt::red, 0},
    };
    for (const Case& c : cases) {
        view.resize(c.size);
        // A default-constructed QColor is invalid, which these cases use for "no tint".
        view.setTintColor(c.tint);
        const int before = SvgPictures::vectorRendersForTesting();
        QImage first = paintView(c.ratio);
        // The first paint plus these four make the 5 paints that renders counts, and each must be
        // pixel-identical to the first.
        for (int i = 1; i < 5; ++i) EXPECT_EQ(paintView(c.ratio), first) << c.what;
        EXPECT_EQ(SvgPictures::vectorRendersForTesting() - before, c.renders) << c.what;
        // The kept picture looks as the vectors drawn at that size do.
        QImage direct((QSizeF(c.size) * c.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::white);
        {
            QPainter painter(&direct);
            painter.setRenderHint(QPainter::Antialiasing);
            // Draws at full device-pixel size with no ratio, so it lines up pixel for pixel with
            // the view's output.
            image->paintAspectFit(painter, QRectF(QPointF(), QSizeF(direct.size())));
        }
        // Only untinted cases are compared, because the direct draw applies no tint.
        if (!c.tint.isValid()) {
            first.setDevicePixelRatio(1);
            int differing = 0;
            for (int y = 0; y < direct.height(); ++y)
                for (int x = 0; x < direct.width(); ++x) {
                    const QColor a = first.pixelColor(x, y), b = direct.pixelColor(x, y);
                    // A pixel counts as different when its summed RGB difference exceeds 24; alpha
                    // is ignored.
                    if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24)
                        ++differing;
                }
            // Fewer than 2% of pixels may differ: for 80x80 that is fewer than 6400 / 50 = 128.
            EXPECT_LT(differing, direct.width() * direct.height() / 50) << c.what;
        }
    }
}
