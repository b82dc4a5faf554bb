/*
 * Small helpers shared by the app's widgets: shadows, a corner radius kept as a dynamic property,
 * palette text colour, scaled margins, snapshots and a typewriter effect. The typewriter splits
 * the text into grapheme clusters with userCharacters. typeNext then appends one cluster per tick
 * and schedules itself again on the main scheduler. Shared pointers carry the remaining list and
 * the completion from one call to the next.
 */
#include "ViewExtensions.h"

#include <QBoxLayout>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QVariant>
#include <QWidget>
#include <cmath>

#include "Framework/LayoutHelpers.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

void nameIconButton(QWidget* button, const QString& name) {
    button->setAccessibleName(name);
    button->setToolTip(name);
}

void addShadow(QWidget* view) {
    auto* shadow = new QGraphicsDropShadowEffect(view);
    shadow->setColor(QColor(0, 0, 0, qRound(255 * 0.05)));
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(10);
    view->setGraphicsEffect(shadow);
}

QImage asImage(QWidget* view) {
    const qreal ratio = view->devicePixelRatioF();
    // The image holds device pixels, while its ratio makes it report the widget's logical size: a
    // 100×40 widget at ratio 2 gives 200×80 pixels.
    QImage image(view->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    return image;
}

void setCornerRadius(QWidget* view, double radius) {
    view->setProperty("cornerRadius", radius);
    view->update();
}

// An unset property reads as 0, which means square corners.
double cornerRadius(const QWidget* view) { return view->property("cornerRadius").toDouble(); }

void setScaledLayoutMargins(QBoxLayout* layout, int top, int bottom) {
    layout->setContentsMargins(0, scaledPx(top), 0, scaledPx(bottom));
}

void setTextColor(QWidget* view, const QColor& color) {
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, color);
    // Labels read WindowText, editors read Text and buttons read ButtonText, so all three roles
    // are set for the colour to apply to any of these widgets.
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    view->setPalette(palette);
}

QColor textColor(const QWidget* view) { return view->palette().color(QPalette::WindowText); }

void setTextAndColor(QLabel* label, const QString& text, const QColor& color) {
    label->setText(text);
    setTextColor(label, color);
}

QStringList userCharacters(const QString& text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Each boundary ends one cluster, so an emoji with modifiers stays a single entry; an empty
    // text gives an empty list.
    while (finder.toNextBoundary() != -1) {
        out << text.mid(start, finder.position() - start);
        start = finder.position();
    }
    return out;
}

namespace {

void typeNext(QPointer<QLabel> label, std::shared_ptr<QStringList> rest, double gap,
              std::shared_ptr<std::function<void(bool)>> completion) {
    // A destroyed label ends the chain without calling the completion.
    if (!label) return;
    if (rest->isEmpty()) {
        if (*completion) (*completion)(true);
        return;
    }
    label->setText(label->text() + rest->takeFirst());
    sharedSchedulers().main->scheduleAfter(gap, [label, rest, gap, completion] { typeNext(label, rest, gap, completion); });
}

}  // namespace

void typewrite(QLabel* label, const QString& text, double characterDelay, std::function<void(bool)> completion) {
    auto rest = std::make_shared<QStringList>(userCharacters(text));
    auto done = std::make_shared<std::function<void(bool)>>(std::move(completion));
    // A delay of 5 gives 0.05 s between characters.
    const double gap = characterDelay / 100.0;
    QPointer<QLabel> target(label);
    sharedSchedulers().main->scheduleAfter(0.05, [target, rest, gap, done] { typeNext(target, rest, gap, done); });
}

void addTextShadow(QLabel* label) {
    auto* shadow = new QGraphicsDropShadowEffect(label);
    shadow->setColor(QColor(0, 0, 0, qRound(255 * 0.25)));
    shadow->setOffset(2.5, 2.5);
    shadow->setBlurRadius(0);
    label->setGraphicsEffect(shadow);
}

}  // namespace vireloom
