/*
 * Shows a short message label centred over a parent. At most one toast per parent is kept, found
 * as the direct child named "toast". show() removes any old toast and shows the new one on top. It
 * then drives an opacity effect from an AnimatedValue toward 0 over fadeSeconds after the
 * `seconds` it was given, and only a finished fade hides, detaches and deletes the label.
 */
#include "Toast.h"

#include <QGraphicsOpacityEffect>

namespace vireloom {

Toast::Toast(QWidget* parent, const QString& text) : QLabel(parent) {
    setObjectName("toast");
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    // Clicks pass through the toast to what lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet("QLabel#toast { background: rgba(0,0,0,204); color: white; border-radius: 10px; padding: 10px 14px;"
                  " font-size: 16px; }");
    // With a parent 400 wide the limit is 320: a text whose one-line hint is 500 wide is wrapped
    // to 320 and takes the height for that width.
    const int maxWidth = static_cast<int>(parent->width() * 0.8);
    QSize s = sizeHint();
    if (s.width() > maxWidth) s = QSize(maxWidth, heightForWidth(maxWidth));
    resize(s);
    // Centred with integer division, so an odd leftover pixel goes to the right and bottom.
    move((parent->width() - s.width()) / 2, (parent->height() - s.height()) / 2);
}

Toast* Toast::current(QWidget* parent) {
    // Looks at direct children only, so a toast shown over a nested child of `parent` is not
    // found.
    return parent ? parent->findChild<Toast*>("toast", Qt::FindDirectChildrenOnly) : nullptr;
}

Toast* Toast::show(QWidget* parent, const QString& text, double seconds) {
    if (!parent) return nullptr;
    if (auto* old = current(parent)) {
        old->hide();
        // Detaching at once removes the old toast from the children before deleteLater runs, so
        // current() finds only the new one.
        old->setParent(nullptr);
        old->deleteLater();
    }
    auto* toast = new Toast(parent, text);
    toast->QLabel::show();
    toast->raise();
    auto* effect = new QGraphicsOpacityEffect(toast);
    effect->setOpacity(1);
    toast->setGraphicsEffect(effect);
    toast->fade_.onChange([effect](double v) { effect->setOpacity(v); });
    toast->fade_.animateTo(0, fadeSeconds, AnimationCurve::easeIn, [toast](bool finished) {
        if (!finished) return;
        toast->hide();
        toast->setParent(nullptr);
        toast->deleteLater();
    }, seconds);
    return toast;
}

}  // namespace vireloom
