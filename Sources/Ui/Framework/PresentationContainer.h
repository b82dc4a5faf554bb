#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

#include "Framework/AnimatedValue.h"
#include "Framework/PresentationStyle.h"
#include "Rx/Disposable.h"

class QGraphicsOpacityEffect;

namespace vireloom {

class TapGesture;
class ViewController;
class Window;

// What one presented screen sits in: a layer over the whole window with an optional dim behind
// the screen's card (the sheet), the in and out transitions, and the sheet gestures (tap on the dim,
// drag or swipe down). The gesture code calls the public methods below, so tests can call them too.
class PresentationContainer : public QWidget {
    Q_OBJECT
public:
    PresentationContainer(ViewController* screen, Window* window);
    ~PresentationContainer() override;

    ModalPresentationStyle style() const { return style_; }
    ModalTransitionStyle transitionStyle() const { return transition_; }
    // The card the screen's view fills (the whole layer for the full-cover styles).
    QWidget* sheet() const { return sheet_; }
    // The dim behind a sheet, or null for the full-cover styles. It lies in the window right under
    // this layer, which takes only the card's shape: Qt paints nothing the opaque card covers.
    QWidget* dimView() const { return dim_; }
    // How strongly the dim shows now (its alpha 0..1).
    double dimAlpha() const;
    ViewController* screen() const { return screen_; }

    // Animated, the slide begins in an event of its own after this one (in which the screen was built and
    // laid out), so that its first frame draws only what moves; anything else done to the layer first
    // begins it at once.
    void animateIn(bool animated, std::function<void()> done);
    void animateOut(bool animated, std::function<void()> done);
    // Takes the screen's view out and removes the layer.
    void tearDown();

    // Gestures. A tap on the dim dismisses a bottom sheet that allows it.
    void tapDim();
    bool dismissesOnDimTap() const;
    // The sheet follows a drag down by `dy` (negative values hold it in place).
    void dragSheet(double dy);
    // Ends a drag: far enough or fast enough (points per second) down dismisses, else it snaps back.
    void endDrag(double velocity = 0);
    // A quick swipe down over the whole sheet.
    void swipeDown();
    bool isDragging() const { return dragging_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect restingSheetRect() const;
    void applyProgress();
    bool sheetStyle() const;
    bool canDragToDismiss() const;
    void setupSheetDrag();
    // Takes the card's shape and counts as opaque where the card paints every pixel of it.
    void coverWithCard();
    // The dim shows what lies below it from a picture while the card moves (FrozenBackdrop).
    void setDimFrozen(bool frozen);
    // Begins a slide in that waits for its event, now.
    void beginSlideIn();

    ViewController* screen_;
    ModalPresentationStyle style_;
    ModalTransitionStyle transition_;
    BottomSheetOptions sheetOptions_;
    QWidget* sheet_ = nullptr;
    QPointer<QWidget> under_;  // the dim, or the bare widget under a full-cover card
    QPointer<QWidget> dim_;
    bool dimFrozen_ = false;
    QGraphicsOpacityEffect* fade_ = nullptr;
    AnimatedValue progress_{0};  // 0 out of sight, 1 in place
    AnimatedValue dragOffset_{0};
    bool dragging_ = false;
    bool dismissing_ = false;
    double lastDy_ = 0;
    TapGesture* dimTap_ = nullptr;  // taps on the dim
    std::function<void()> slideIn_;  // a slide in waiting for its event
    Disposable slideInEvent_;
};

}  // namespace vireloom
