/*
 * saveImage checks the image, creates the folder, and writes a PNG to the name nextFilePath picks.
 * folder tries the environment variable, then the standard Pictures location, then ~/Pictures.
 */
#include "PhotoAlbum.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>

#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

QString PhotoAlbum::folder() {
    const QString configured = qEnvironmentVariable("VIRELOOM_PICTURES_DIR");
    if (!configured.isEmpty()) return configured;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::home().filePath("Pictures") : pictures;
}

QString PhotoAlbum::nextFilePath() {
    // App-clock seconds are rounded to milliseconds, then formatted in local time.
    const auto ms = static_cast<qint64>(std::llround(appClock().now() * 1000));
    const QString stamp = QDateTime::fromMSecsSinceEpoch(ms).toString("yyyyMMdd-HHmmss");
    const QDir dir(folder());
    QString path = dir.filePath("Vireloom-" + stamp + ".png");
    // A second picture within the same second gets "-2" before ".png", a third "-3", and so on.
    for (int n = 2; QFileInfo::exists(path); ++n) path = dir.filePath(QString("Vireloom-%1-%2.png").arg(stamp).arg(n));
    return path;
}

// The checks run in order and the first failure stops the rest, giving code -1, -2 or -3. On
// success the error stays empty.
void PhotoAlbum::saveImage(const QImage& image, Completion completion) {
    std::optional<AppError> error;
    if (image.isNull()) {
        error = AppError{"PhotoAlbum", -1, "There is no picture to save."};
    } else if (!QDir().mkpath(folder())) {
        error = AppError{"PhotoAlbum", -2, "The Pictures folder cannot be made."};
    } else if (!image.save(nextFilePath(), "PNG")) {
        error = AppError{"PhotoAlbum", -3, "The picture could not be written."};
    }
    // Without a completion the save still happens, only unreported.
    if (!completion) return;
    sharedSchedulers().main->schedule([completion = std::move(completion), error] { completion(error); });
}

}  // namespace vireloom
