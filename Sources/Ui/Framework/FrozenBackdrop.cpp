#include "FrozenBackdrop.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace vireloom {

namespace {

// Draws `w` itself and, bottom to top, its children that lie below `layer`, going into the one that
// holds `layer`; `at` is where `w` lies in the picture, `area` the picture's rectangle in `w`'s coordinates.
void paintBelow(QPainter& painter, QWidget* w, const QWidget* layer, const QPoint& at, const QRect& area) {
    // Each widget with its own background only (a window's), as it paints in the window.
    const QWidget::RenderFlags own = w->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags();
    w->render(&painter, at + area.topLeft(), QRegion(area), own);
    for (QObject* object : w->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || !child->isVisible()) continue;
        if (child == layer) return;
        const QRect inChild = area.translated(-child->pos()) & child->rect();
        if (child->isAncestorOf(layer)) {
            paintBelow(painter, child, layer, at + child->pos(), area.translated(-child->pos()));
            return;
        }
        if (!inChild.isEmpty())
            child->render(&painter, at + child->pos() + inChild.topLeft(), QRegion(inChild), QWidget::DrawChildren);
    }
}

}  // namespace

bool FrozenBackdrop::paintsOpaque(const QWidget* view) {
    if (view->graphicsEffect()) return false;
    return view->testAttribute(Qt::WA_OpaquePaintEvent) ||
           (view->autoFillBackground() && view->palette().brush(view->backgroundRole()).isOpaque());
}

FrozenBackdrop::FrozenBackdrop(QWidget* layer) : QObject(layer), layer_(layer) {
    setObjectName("frozenBackdrop");
    layer->installEventFilter(this);
}

FrozenBackdrop* FrozenBackdrop::of(const QWidget* layer) {
    return layer ? layer->findChild<FrozenBackdrop*>("frozenBackdrop", Qt::FindDirectChildrenOnly) : nullptr;
}

bool FrozenBackdrop::isFrozen(const QWidget* layer) {
    const FrozenBackdrop* frozen = of(layer);
    return frozen && frozen->freezes_ > 0;
}

void FrozenBackdrop::freeze(QWidget* layer) {
    // A window has nothing of its own below it; a layer out of sight paints nothing.
    if (!layer || layer->isWindow() || !layer->isVisible()) return;
    FrozenBackdrop* frozen = of(layer);
    if (!frozen) {
        if (paintsOpaque(layer)) return;
        frozen = new FrozenBackdrop(layer);
    }
    if (frozen->freezes_++ > 0) return;
    frozen->takePicture();
    layer->setAttribute(Qt::WA_OpaquePaintEvent);
}

void FrozenBackdrop::thaw(QWidget* layer) {
    FrozenBackdrop* frozen = of(layer);
    if (!frozen || frozen->freezes_ == 0 || --frozen->freezes_ > 0) return;
    frozen->picture_ = QPixmap();
    layer->setAttribute(Qt::WA_OpaquePaintEvent, false);
    // What lies below may have changed meanwhile: it shows from the next frame.
    layer->update();
}

void FrozenBackdrop::takePicture() {
    QWidget* top = layer_->window();
    const qreal ratio = layer_->devicePixelRatioF();
    picture_ = QPixmap((QSizeF(layer_->size()) * ratio).toSize());
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    if (picture_.isNull() || top == layer_) return;
    QPainter painter(&picture_);
    const QRect area(layer_->mapTo(top, QPoint()), layer_->size());
    paintBelow(painter, top, layer_, -area.topLeft(), area);
}

bool FrozenBackdrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != layer_ || freezes_ == 0) return false;
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        takePicture();
    } else if (event->type() == QEvent::Paint) {
        // Under the layer's own painting and its children's.
        QPainter painter(layer_);
        painter.setClipRegion(static_cast<QPaintEvent*>(event)->region());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(QPoint(), picture_);
        // An opaque painter gets no background from Qt: a layer's own translucent fill (a dim) goes over.
        if (layer_->autoFillBackground()) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.fillRect(layer_->rect(), layer_->palette().brush(layer_->backgroundRole()));
        }
    }
    return false;
}

}  // namespace vireloom
