#include "FrozenBackdrop.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <cstdlib>

#include "Framework/FrameMemory.h"

namespace vireloom {

namespace {

// Draws what of `area` (in `w`'s coordinates) lies in `w` itself and, bottom to top, in its children
// that lie below `layer`, going into the one that holds `layer`; `at` is where `w`'s origin lies in the
// picture. render() puts the top left of the region it draws at the offset it is given.
// What of `area` (in `w`'s coordinates) `w` paints: its rectangle, or its mask when it has one.
QRegion paintedPart(const QWidget* w, const QRegion& area) {
    return area & (w->mask().isEmpty() ? QRegion(w->rect()) : w->mask());
}

void paintBelow(QPainter& painter, QWidget* w, const QWidget* layer, const QPoint& at, const QRegion& area) {
    // Each widget with its own background only (a window's), as it paints in the window.
    const QWidget::RenderFlags own = w->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags();
    const QRegion inW = paintedPart(w, area);
    if (!inW.isEmpty()) w->render(&painter, at + inW.boundingRect().topLeft(), inW, own);
    for (QObject* object : w->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || !child->isVisible()) continue;
        if (child == layer) return;
        if (child->isAncestorOf(layer)) {
            paintBelow(painter, child, layer, at + child->pos(), area.translated(-child->pos()));
            return;
        }
        const QRegion inChild = paintedPart(child, area.translated(-child->pos()));
        if (!inChild.isEmpty())
            child->render(&painter, at + child->pos() + inChild.boundingRect().topLeft(), inChild, QWidget::DrawChildren);
    }
}

// The device pixels wholly inside `logical` at `ratio`.
QRect devicePixelsWithin(const QRect& logical, qreal ratio) {
    const int left = static_cast<int>(std::ceil(logical.x() * ratio));
    const int top = static_cast<int>(std::ceil(logical.y() * ratio));
    const int right = static_cast<int>(std::floor((logical.x() + logical.width()) * ratio));
    const int bottom = static_cast<int>(std::floor((logical.y() + logical.height()) * ratio));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Where opaque widgets in `w` and under it hide what lies below them, in `w`'s window's coordinates.
void addOpaque(const QWidget* w, QRegion& hidden) {
    if (w->isWindow() || !w->isVisible()) return;
    if (FrozenBackdrop::paintsOpaque(w)) {
        const QRegion shape = w->mask().isEmpty() ? QRegion(w->rect()) : w->mask();
        hidden += shape.translated(w->mapTo(w->window(), QPoint()));
        return;
    }
    for (const QObject* object : w->children())
        if (const auto* child = qobject_cast<const QWidget*>(object)) addOpaque(child, hidden);
}

// Set while showOverPixels() shows a widget: the window's pixels are painted up to that moment.
bool gShowingOverPixels = false;

}  // namespace

bool FrozenBackdrop::paintsOpaque(const QWidget* view) {
    if (view->graphicsEffect()) return false;
    return view->testAttribute(Qt::WA_OpaquePaintEvent) ||
           (view->autoFillBackground() && view->palette().brush(view->backgroundRole()).isOpaque());
}

FrozenBackdrop::FrozenBackdrop(QWidget* layer) : QObject(layer), layer_(layer), stale_(layer->rect()) {
    setObjectName("frozenBackdrop");
    layer->installEventFilter(this);
    // Its own fill goes on in its paint event (see paintLayer), after what Qt painted below it was read.
    layer->setAttribute(Qt::WA_NoSystemBackground);
}

FrozenBackdrop::~FrozenBackdrop() { releasePicture(); }

void FrozenBackdrop::releasePicture() { picture_ = QImage(); }

FrozenBackdrop* FrozenBackdrop::of(const QWidget* layer) {
    return layer ? layer->findChild<FrozenBackdrop*>("frozenBackdrop", Qt::FindDirectChildrenOnly) : nullptr;
}

bool FrozenBackdrop::isFrozen(const QWidget* layer) {
    const FrozenBackdrop* frozen = of(layer);
    return frozen && frozen->freezes_ > 0;
}

void FrozenBackdrop::watch(QWidget* layer) {
    // A layer made before it is placed in a window is followed too.
    if (layer && !of(layer)) new FrozenBackdrop(layer);
}

void FrozenBackdrop::paintPending(QWidget* widget) {
    QWidget* top = widget ? widget->window() : nullptr;
    if (!top || !top->isVisible()) return;
    // What QWidget::repaint() sends: the window paints its dirty parts now, and no more.
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(top, &request);
}

void FrozenBackdrop::showOverPixels(QWidget* widget) {
    paintPending(widget);
    gShowingOverPixels = true;
    widget->show();
    gShowingOverPixels = false;
}

void FrozenBackdrop::freeze(QWidget* layer) {
    // A window has nothing of its own below it; a layer out of sight paints nothing.
    if (!layer || layer->isWindow() || !layer->isVisible()) return;
    FrozenBackdrop* frozen = of(layer);
    if (!frozen) {
        if (paintsOpaque(layer)) return;
        frozen = new FrozenBackdrop(layer);
    } else if (frozen->freezes_ == 0 && paintsOpaque(layer)) {
        return;
    }
    if (frozen->freezes_++ > 0) return;
    frozen->takePicture();
}

void FrozenBackdrop::thaw(QWidget* layer) {
    FrozenBackdrop* frozen = of(layer);
    if (!frozen || frozen->freezes_ == 0 || --frozen->freezes_ > 0) return;
    frozen->atFirstPaint_ = false;
    layer->setAttribute(Qt::WA_OpaquePaintEvent, false);
    // What lies below may have changed meanwhile: it shows from the next frame, painted live, and the
    // picture is read again from that paint.
    frozen->stale_ = layer->rect();
    layer->update();
}

const QImage* FrozenBackdrop::windowPixels() const {
    QWidget* top = layer_->window();
    QBackingStore* store = top->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return nullptr;
    const auto* pixels = static_cast<const QImage*>(device);
    // Pixels of another size are not (or not yet) the window's as it is.
    const QSize expected = (QSizeF(top->size()) * top->devicePixelRatioF()).toSize();
    if (std::abs(pixels->width() - expected.width()) > 1 || std::abs(pixels->height() - expected.height()) > 1)
        return nullptr;
    return pixels;
}

QRegion FrozenBackdrop::hidden() const {
    QRegion region;
    for (const QObject* object : layer_->children())
        if (const auto* child = qobject_cast<const QWidget*>(object)) addOpaque(child, region);
    for (const QWidget* w = layer_; w && !w->isWindow(); w = w->parentWidget()) {
        bool above = false;
        for (const QObject* object : w->parentWidget()->children()) {
            if (object == w) above = true;
            else if (const auto* sibling = qobject_cast<const QWidget*>(object); above && sibling) addOpaque(sibling, region);
        }
    }
    return region.translated(-layer_->mapTo(layer_->window(), QPoint())) & layer_->rect();
}

void FrozenBackdrop::copyWindowPixels(const QRegion& region) {
    const QImage* pixels = windowPixels();
    if (!pixels || picture_.isNull() || pixels->format() != picture_.format()) return;
    const qreal ratio = picture_.devicePixelRatio();
    const QPoint layerAt = layer_->mapTo(layer_->window(), QPoint());
    const QPoint pictureAt = (QPointF(layerAt) * ratio).toPoint();
    // The window's pixels as they are, read as device pixels; nothing is copied until they are drawn.
    const QImage source(pixels->constBits(), pixels->width(), pixels->height(), pixels->bytesPerLine(), pixels->format());
    picture_.setDevicePixelRatio(1);
    {
        QPainter painter(&picture_);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : region & layer_->rect()) {
            const QRect inWindow = rect.translated(layerAt);
            QRect within = devicePixelsWithin(inWindow, ratio);
            // At a fractional ratio the window's last column and row are device pixels of their own.
            if (inWindow.right() + 1 >= layer_->window()->width()) within.setRight(source.width() - 1);
            if (inWindow.bottom() + 1 >= layer_->window()->height()) within.setBottom(source.height() - 1);
            const QRect from = within & source.rect() & picture_.rect().translated(pictureAt);
            if (from.isEmpty()) continue;
            painter.drawImage(from.topLeft() - pictureAt, source, from);
            stale_ -= rect;
        }
    }
    picture_.setDevicePixelRatio(ratio);
}

void FrozenBackdrop::drawStale(const QRegion& region) {
    const QRegion todo = region & stale_;
    if (todo.isEmpty() || picture_.isNull()) return;
    QWidget* top = layer_->window();
    const QPoint layerAt = layer_->mapTo(top, QPoint());
    QPainter painter(&picture_);
    painter.setClipRegion(todo);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(todo.boundingRect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setClipping(false);
    paintBelow(painter, top, layer_, -layerAt, todo.translated(layerAt));
    stale_ -= todo;
}

void FrozenBackdrop::preparePicture() {
    const qreal ratio = layer_->devicePixelRatioF();
    const QSize size = (QSizeF(layer_->size()) * ratio).toSize();
    const QImage* pixels = windowPixels();
    const QImage::Format format = pixels ? pixels->format() : QImage::Format_ARGB32_Premultiplied;
    if (picture_.size() == size && picture_.format() == format && picture_.devicePixelRatio() == ratio) return;
    const QSize windowSize = (QSizeF(layer_->window()->size()) * ratio).toSize();
    picture_ = FrameMemory::image(size, format, windowSize);
    picture_.fill(0);
    picture_.setDevicePixelRatio(ratio);
    stale_ = layer_->rect();
}

void FrozenBackdrop::takePicture() {
    // A layer shown in this event over pixels that may not show all it changed yet: its first paint, in which
    // Qt paints all that lies below it live, gives the picture.
    atFirstPaint_ = unpainted_ && !pixelsCurrent_;
    layer_->setAttribute(Qt::WA_OpaquePaintEvent, !atFirstPaint_);
    if (atFirstPaint_) return;
    preparePicture();
    if (picture_.isNull()) return;
    // A layer not painted since it showed: the window's pixels under it are what lies below, but where
    // an opaque widget over it hides it.
    if (unpainted_) copyWindowPixels(QRegion(layer_->rect()) - hidden());
    // Under an opaque widget over the layer what lies below may have changed unseen since it was read:
    // drawn now, once, rather than a strip in each frame that brings some of it into sight.
    stale_ += hidden();
    drawStale(layer_->rect());
}

void FrozenBackdrop::paintLayer(QPaintEvent* event) {
    const bool fromPicture = freezes_ > 0 && !atFirstPaint_;
    // Before the layer's own painter begins: drawing widgets into the picture paints them.
    if (fromPicture) drawStale(event->region());
    QPainter painter(layer_);
    painter.setClipRegion(event->region());
    if (fromPicture) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(), picture_);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (const QPaintEngine* engine = painter.paintEngine(); engine && engine->paintDevice() == windowPixels()) {
        // Painted live into the window: Qt has just painted what lies below in this region.
        if (atFirstPaint_) preparePicture();
        if (!picture_.isNull()) copyWindowPixels(event->region());
        if (atFirstPaint_) {
            // From the next frame on the layer shows the picture; what opaque widgets over it hide was not
            // painted below it and is drawn when it comes into sight.
            atFirstPaint_ = false;
            stale_ += hidden();
            layer_->setAttribute(Qt::WA_OpaquePaintEvent);
        }
    }
    // The layer's own fill (a dim) goes over; Qt paints none for it (WA_NoSystemBackground).
    if (layer_->autoFillBackground()) painter.fillRect(layer_->rect(), layer_->palette().brush(layer_->backgroundRole()));
}

bool FrozenBackdrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != layer_) return false;
    switch (event->type()) {
        case QEvent::Show:
            unpainted_ = true;
            pixelsCurrent_ = gShowingOverPixels;
            if (freezes_ > 0) takePicture();
            break;
        case QEvent::Hide:
            // What lies below goes on changing out of sight.
            unpainted_ = false;
            pixelsCurrent_ = false;
            releasePicture();
            stale_ = layer_->rect();
            break;
        case QEvent::Resize:
        case QEvent::Move:
            stale_ = layer_->rect();
            if (freezes_ > 0) takePicture();
            break;
        case QEvent::Paint:
            paintLayer(static_cast<QPaintEvent*>(event));
            unpainted_ = false;
            pixelsCurrent_ = false;
            break;
        default: break;
    }
    return false;
}

}  // namespace vireloom
