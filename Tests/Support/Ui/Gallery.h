#pragma once
#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

namespace vireloom::test {

// Renders `widget` over `background` to <VIRELOOM_SCREENSHOTS>/<name>.png so a person can look at
// it. Returns the file written (empty when the folder is not set).
QString saveGalleryShot(QWidget* widget, const QString& name, const QColor& background);
// `widget` with its children drawn over `background` at twice its size, as the gallery shows it.
QImage renderShot(QWidget* widget, const QColor& background);
// Saves a rendered shot to <VIRELOOM_SCREENSHOTS>/<name>.png; empty when the folder is not set.
QString saveShot(const QImage& shot, const QString& name);
// How far two pictures are apart: the mean difference of a colour channel, 0 to 255 (255 where their
// sizes differ or one is missing).
int pictureDifference(const QImage& a, const QImage& b);

// Keeps the screen size for one test and puts the previous one back afterwards.
class ScreenWidth {
public:
    explicit ScreenWidth(double width);
    ~ScreenWidth();

private:
    double previousWidth_;
    double previousHeight_;
};

}  // namespace vireloom::test
