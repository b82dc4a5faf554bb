#pragma once
#include <QColor>
#include <QWidget>
#include <optional>

#include "Extensions/AppImage.h"

class QPainter;

namespace vireloom {

// Shows one image, fitted inside its bounds with its aspect ratio kept (or filling them).
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { aspectFit, aspectFill, scaleToFill };

    explicit ImageView(QWidget* parent = nullptr);

    void setImage(std::optional<AppImage> image);
    // The same for an image of the shown one's size that differs from it only within `changed` (in
    // this view's coordinates): only that part is painted again.
    void setImage(std::optional<AppImage> image, const QRect& changed);
    // Loads a bundle image by plain name; an unknown name shows nothing.
    void setImageNamed(const QString& name);
    const std::optional<AppImage>& image() const { return image_; }
    void setContentMode(ContentMode mode);
    ContentMode contentMode() const { return mode_; }
    // Draws the image's shape in one colour (for line icons on dark fills); invalid = as drawn.
    void setTintColor(const QColor& color);
    QColor tintColor() const { return tint_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintImage(QPainter& painter) const;
    std::optional<AppImage> image_;
    ContentMode mode_ = ContentMode::aspectFit;
    QColor tint_;
};

}  // namespace vireloom
