#include "PresentationContainer.h"

#include <QColor>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainterPath>
#include <QPalette>
#include <QRegion>
#include <QResizeEvent>
#include <algorithm>
#include <utility>
#include <vector>

#include "Framework/Background.h"
#include "Framework/DesktopScrollInput.h"
#include "Framework/FrozenBackdrop.h"
#include "Framework/TapGesture.h"
#include "Framework/ViewController.h"
#include "Framework/Window.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {
// A page sheet's card starts this far below the window's top; its corners are this round.
constexpr int kPageSheetTop = 56;
constexpr double kPageSheetCorner = 10;
constexpr double kPageSheetDim = 0.4;
// A released drag dismisses beyond this share of the sheet's height, or above this speed.
constexpr double kDismissShare = 0.25;
constexpr double kDismissVelocity = 800;

// What Qt does for a hidden widget and its children as they show, done beforehand: the style polishes
// them, and the moves and resizes they had while hidden are delivered, so their layouts run.
void sendPendingGeometry(QWidget* w) {
    if (w->testAttribute(Qt::WA_PendingMoveEvent)) {
        w->setAttribute(Qt::WA_PendingMoveEvent, false);
        QMoveEvent moved(w->pos(), w->pos());
        QCoreApplication::sendEvent(w, &moved);
    }
    if (w->testAttribute(Qt::WA_PendingResizeEvent)) {
        w->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent resized(w->size(), QSize());
        QCoreApplication::sendEvent(w, &resized);
    }
    // A layout may add or remove children meanwhile.
    std::vector<QPointer<QWidget>> children;
    for (QObject* object : w->children())
        if (auto* child = qobject_cast<QWidget*>(object); child && !child->isWindow()) children.emplace_back(child);
    for (const auto& child : children)
        if (child) sendPendingGeometry(child);
}

void layOutBeforeShowing(QWidget* w) {
    w->ensurePolished();
    sendPendingGeometry(w);
}

}  // namespace

PresentationContainer::PresentationContainer(ViewController* screen, Window* window)
    : QWidget(window),
      screen_(screen),
      style_(screen->modalPresentationStyle()),
      transition_(screen->modalTransitionStyle()) {
    setObjectName("presentation");
    if (style_ == ModalPresentationStyle::bottomSheet) sheetOptions_ = screen->bottomSheetOptions();
    // In the window right under this layer (see event()), shown and hidden with it: a sheet's dim, or
    // for the other styles a bare widget that paints nothing and takes the clicks that fall beside the
    // card's shape (a full-screen card below the status bar), so none reaches the screen underneath.
    under_ = new QWidget(window);
    under_->hide();
    if (sheetStyle()) {
        dim_ = under_;
        dim_->setObjectName("presentationDim");
        dim_->installEventFilter(this);
        // Followed from before it shows: its first picture is the window's pixels under it.
        FrozenBackdrop::watch(dim_);
        dimTap_ = new TapGesture(this);
        dimTap_->onTap([this](QWidget*, QPoint) { tapDim(); });
    } else {
        under_->setObjectName("presentationUnder");
    }
    sheet_ = new QWidget(this);
    sheet_->setObjectName("presentationSheet");
    setupSheetDrag();
    // A full-screen screen hides what is under it even where its own view paints nothing.
    if (style_ == ModalPresentationStyle::fullScreen) fillBackground(sheet_, Qt::white);
    if (sheetStyle()) fillBackground(sheet_, Qt::white);
    QWidget* v = screen->view();
    v->setParent(sheet_);
    v->show();
    progress_.onChange([this](double) { applyProgress(); });
    dragOffset_.onChange([this](double) { applyProgress(); });
    setGeometry(window->rect());
}

PresentationContainer::~PresentationContainer() { delete under_.data(); }

bool PresentationContainer::event(QEvent* event) {
    if (under_) {
        switch (event->type()) {
        case QEvent::Show:
            under_->show();
            under_->stackUnder(this);
            break;
        case QEvent::Hide: under_->hide(); break;
        case QEvent::ZOrderChange: under_->stackUnder(this); break;
        default: break;
        }
    }
    return QWidget::event(event);
}

bool PresentationContainer::sheetStyle() const {
    return style_ == ModalPresentationStyle::pageSheet || style_ == ModalPresentationStyle::formSheet ||
           style_ == ModalPresentationStyle::bottomSheet;
}

bool PresentationContainer::canDragToDismiss() const {
    if (style_ == ModalPresentationStyle::bottomSheet) return sheetOptions_.dragToDismiss;
    return sheetStyle() && !screen_->isModalInPresentation();
}

QRect PresentationContainer::restingSheetRect() const {
    const int w = width(), h = height();
    switch (style_) {
        case ModalPresentationStyle::pageSheet:
        case ModalPresentationStyle::formSheet: return QRect(0, kPageSheetTop, w, h - kPageSheetTop);
        case ModalPresentationStyle::bottomSheet: {
            const double room = std::max(0.0, h - sheetOptions_.topOffset);
            const double sh = sheetOptions_.height > 0 ? std::min(sheetOptions_.height, room) : room;
            const int ih = static_cast<int>(std::lround(sh));
            return QRect(0, h - ih, w, ih);
        }
        case ModalPresentationStyle::fullScreen:
        case ModalPresentationStyle::overFullScreen: {
            // A screen that fills the window lies where the root screen lies, whether the presenter
            // stays underneath or not: its top rows sit below the status bar on every route. The
            // custom style (popups, pickers) lies over the presenter and dims the whole window.
            const auto* window = qobject_cast<const Window*>(parentWidget());
            return window ? window->screenRect(*screen_) : rect();
        }
        default: return rect();
    }
}

double PresentationContainer::dimAlpha() const {
    if (!dim_) return 0;
    return dim_->palette().color(QPalette::Window).alphaF();
}

void PresentationContainer::applyProgress() {
    const QRect rest = restingSheetRect();
    const double p = progress_.value();
    const double drag = std::max(0.0, dragOffset_.value());
    const bool slides = transition_ == ModalTransitionStyle::coverVertical || style_ == ModalPresentationStyle::bottomSheet;
    double y = rest.y() + drag;
    if (slides) y += (1 - p) * (height() - rest.y() - drag);
    sheet_->setGeometry(rest.x(), static_cast<int>(std::lround(y)), rest.width(), rest.height());
    if (dim_) {
        const double base = style_ == ModalPresentationStyle::bottomSheet ? sheetOptions_.dimAlpha : kPageSheetDim;
        const double shown = rest.height() > 0 ? std::clamp(1 - drag / rest.height(), 0.0, 1.0) : 1.0;
        // A card that fades in fades its dim with it.
        fillBackground(dim_, QColor::fromRgbF(0, 0, 0, static_cast<float>(base * p * shown)));
    }
    if (!slides) {
        if (p < 1 && !fade_) {
            fade_ = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(fade_);
        }
        if (fade_) fade_->setOpacity(p);
        if (p >= 1 && fade_) {
            setGraphicsEffect(nullptr);  // deletes the effect
            fade_ = nullptr;
        }
    }
    coverWithCard();
}

void PresentationContainer::coverWithCard() {
    const QWidget* v = screen_->view();
    const bool viewFills = v && v->parentWidget() == sheet_ && !v->isHidden() && v->geometry().contains(sheet_->rect());
    const bool opaqueCard = FrozenBackdrop::paintsOpaque(sheet_) || (viewFills && FrozenBackdrop::paintsOpaque(v));
    if (!sheetStyle() && !opaqueCard) {
        // A screen that lets its presenter show through (the custom style's popups and pickers).
        if (!mask().isEmpty()) clearMask();
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        return;
    }
    QRegion shape = sheet_->mask().isEmpty() ? QRegion(sheet_->rect()) : sheet_->mask();
    shape.translate(sheet_->pos());
    shape &= rect();
    setAttribute(Qt::WA_OpaquePaintEvent, opaqueCard && !shape.isEmpty() && !fade_);
    // An empty mask would be none: a card wholly out of sight takes a region beside the layer.
    if (shape.isEmpty()) shape = QRegion(-1, -1, 1, 1);
    const QRegion before = mask();
    if (shape == before) return;
    setMask(shape);
    // What the card leaves is repainted from what lies under the layer. Qt marks it dirty on this layer,
    // which its new shape no longer takes in, and keeps the pixels of opaque widgets below as they were,
    // so a strip the card slid off would keep the card's last pixels. The widget right under the layer
    // (the same rectangle) is marked instead: Qt then paints everything below it there.
    if (under_ && !before.isEmpty()) under_->update(before - shape);
}

void PresentationContainer::setDimFrozen(bool frozen) {
    if (!dim_ || frozen == dimFrozen_) return;
    dimFrozen_ = frozen;
    if (frozen) FrozenBackdrop::freeze(dim_);
    else FrozenBackdrop::thaw(dim_);
}

void PresentationContainer::resizeEvent(QResizeEvent*) {
    if (under_) under_->setGeometry(geometry());
    const QRect rest = restingSheetRect();
    if (auto* v = screen_->view()) v->setGeometry(0, 0, rest.width(), rest.height());
    const double r = style_ == ModalPresentationStyle::bottomSheet ? sheetOptions_.cornerRadius
                     : sheetStyle()                                 ? kPageSheetCorner
                                                                    : 0;
    if (r > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, rest.width(), rest.height() + r), r, r);
        sheet_->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    applyProgress();
}

void PresentationContainer::animateIn(bool animated, std::function<void()> done) {
    const double seconds = style_ == ModalPresentationStyle::bottomSheet ? sheetOptions_.transitionDuration
                           : transition_ == ModalTransitionStyle::crossDissolve ? TransitionDurations::crossDissolve
                                                                                 : TransitionDurations::present;
    if (!animated || seconds <= 0) {
        show();
        progress_.setValue(1);
        if (done) done();
        return;
    }
    slideIn_ = [this, seconds, done = std::move(done)]() mutable {
        // What changed under the sheet before is in the window's pixels before the dim takes them.
        FrozenBackdrop::showOverPixels(this);
        applyProgress();
        setDimFrozen(true);
        progress_.animateTo(1, seconds, AnimationCurve::easeOut, [this, done = std::move(done)](bool finished) {
            if (finished) setDimFrozen(false);
            if (done) done();
        });
    };
    // The screen is built in this event (or, for some screens, in the main queue's next turn) and laid out
    // in an event of its own after that; the slide begins in the event after, its first frame drawing only
    // what moves.
    QPointer<PresentationContainer> self(this);
    slideInEvent_ = sharedSchedulers().main->schedule([self] {
        if (!self) return;
        layOutBeforeShowing(self);
        self->slideInEvent_ = sharedSchedulers().main->schedule([self] {
            if (self) self->beginSlideIn();
        });
    });
}

void PresentationContainer::beginSlideIn() {
    slideInEvent_.dispose();
    if (auto slide = std::exchange(slideIn_, nullptr)) slide();
}

void PresentationContainer::animateOut(bool animated, std::function<void()> done) {
    beginSlideIn();
    dismissing_ = true;
    dragging_ = false;
    const double seconds = style_ == ModalPresentationStyle::bottomSheet ? sheetOptions_.transitionDuration
                           : transition_ == ModalTransitionStyle::crossDissolve ? TransitionDurations::crossDissolve
                                                                                 : TransitionDurations::present;
    if (!animated || seconds <= 0) {
        progress_.setValue(0);
        if (done) done();
        return;
    }
    setDimFrozen(true);
    progress_.animateTo(0, seconds, AnimationCurve::easeInOut, [this, done = std::move(done)](bool finished) {
        if (finished) setDimFrozen(false);
        if (done) done();
    });
}

void PresentationContainer::tearDown() {
    // A slide that has not begun never will.
    slideInEvent_.dispose();
    slideIn_ = nullptr;
    if (auto* v = screen_->view(); v && v->parentWidget() == sheet_) {
        v->hide();
        v->setParent(nullptr);
    }
    hide();
    if (auto* w = qobject_cast<Window*>(parentWidget())) w->removePresentation(this);
    deleteLater();
}

bool PresentationContainer::dismissesOnDimTap() const {
    return !dismissing_ && style_ == ModalPresentationStyle::bottomSheet && sheetOptions_.tapDimToDismiss;
}

void PresentationContainer::tapDim() {
    if (!dismissesOnDimTap()) return;
    screen_->dismiss(true);
}

void PresentationContainer::dragSheet(double dy) {
    beginSlideIn();
    if (dismissing_ || !sheetStyle()) return;
    dragging_ = true;
    lastDy_ = dy;
    setDimFrozen(true);
    // A sheet that cannot be dragged away only gives a little.
    const double offset = canDragToDismiss() ? std::max(0.0, dy) : std::max(0.0, dy) * 0.15;
    dragOffset_.setValue(offset);
}

void PresentationContainer::endDrag(double velocity) {
    if (!dragging_) return;
    dragging_ = false;
    const double h = restingSheetRect().height();
    if (canDragToDismiss() && (lastDy_ > h * kDismissShare || velocity > kDismissVelocity)) {
        screen_->dismiss(true);
        return;
    }
    dragOffset_.animateTo(0, TransitionDurations::sheetSnapBack, AnimationCurve::easeOut, [this](bool finished) {
        if (finished) setDimFrozen(false);
    });
}

void PresentationContainer::setupSheetDrag() {
    if (!sheetStyle()) return;
    // The sheet takes part in the app's drags as what lies around its screen: a drag down that nothing
    // inside it can follow pulls it down, and its release lets it go (a snap back or the dismissal).
    // Its offset is how far it was pulled, negated, so that it grows as content scrolled on would.
    DesktopScrollInput::Target t;
    t.offset = [this] { return QPointF(0, -dragOffset_.value()); };
    t.minOffset = [this] { return QPointF(0, -restingSheetRect().height()); };
    t.maxOffset = [] { return QPointF(0, 0); };
    t.setOffset = [this](QPointF o) { dragSheet(-o.y()); };
    t.endDrag = [this](QPointF, QPointF velocity) { endDrag(-velocity.y()); };
    t.enabled = [this] { return !dismissing_; };
    t.wheel = false;
    new DesktopScrollInput(sheet_, std::move(t));
}

void PresentationContainer::swipeDown() {
    dragSheet(restingSheetRect().height() * 0.5);
    endDrag(kDismissVelocity * 2);
}

bool PresentationContainer::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    if (watched == dim_) {
        dimTap_->feed(dim_, static_cast<QMouseEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vireloom
