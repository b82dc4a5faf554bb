#pragma once
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

#include "Platform/AppError.h"

namespace vireloom {

// The photo album of the desktop: PNG files in the user's Pictures folder.
class PhotoAlbum {
public:
    using Completion = std::function<void(const std::optional<AppError>& error)>;

    // Writes `image` as a PNG under a new name; `completion` runs afterwards on the main scheduler
    // with no error, or with the reason it could not be saved.
    static void saveImage(const QImage& image, Completion completion);
    // VIRELOOM_PICTURES_DIR when set (tests point it at a temporary folder), else the user's
    // Pictures folder.
    static QString folder();
    // The path the next picture would be written to.
    static QString nextFilePath();
};

}  // namespace vireloom
