#include "TimePopup.h"

#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "Components/Others/RoundedView.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/EscapeKey.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"
#include "Services/CountdownManager.h"
#include "TimerPopupDelegate.h"
#include "Views/Audio/PickView.h"

namespace vireloom {

namespace {
constexpr int kWidth = 250;
constexpr int kHeight = 292;
constexpr int kWindowMargin = 8;  // kept clear between the card and the window's top and bottom
}  // namespace

std::shared_ptr<TimePopup> TimePopup::make() {
    auto popup = std::make_shared<TimePopup>();
    popup->setModalPresentationStyle(ModalPresentationStyle::custom);
    popup->setModalTransitionStyle(ModalTransitionStyle::crossDissolve);
    return popup;
}

TimePopup::TimePopup() = default;

void TimePopup::viewDidLoad() {
    QWidget* root = view();
    opaticyButton_ = new QPushButton(root);
    opaticyButton_->setStyleSheet("QPushButton { background: rgba(33, 33, 34, 0.4); border: none; }");
    // Escape closes the popup as a tap beside the card does (and applies the choice the same way).
    EscapeKey::markCloseButton(opaticyButton_);
    containerView_ = new QWidget(root);
    auto* frame = new RoundedView(containerView_);
    frame->setBackgroundColor(QColor(0xFC, 0xF9, 0xED));
    setCornerRadius(frame, scaled(20));
    frameView_ = frame;
    frameView_->hide();  // alpha 0 until it grows in
    minPickView_ = new PickView(frameView_);
    hourPickView_ = new PickView(frameView_);

    std::vector<int> hourValues;
    for (int h = 0; h <= 10; ++h) hourValues.push_back(h);
    std::vector<int> minuteValues;
    for (int m = 0; m <= 55; m += 5) minuteValues.push_back(m);
    const double total = CountdownManager::shared().totalTime;
    if (total == 0) {
        hours = 0;
        min = 30;
    } else {
        hours = static_cast<int>(total / 3600);
        min = static_cast<int>(static_cast<long>(total) % 3600 / 60);
    }
    minPickView_->configurePicker(minuteValues, "min", min);
    hourPickView_->configurePicker(hourValues, "Hours", hours);

    QPointer<TimePopup> self(this);
    throttledTaps(tapStream(opaticyButton_))
        .subscribe([self](const Unit&) {
            if (self) self->closeTimePopup();
        })
        .disposed(disposeBag_);
    hourPickView_->onChangePick = [self](int v) {
        if (self) self->hours = v;
    };
    minPickView_->onChangePick = [self](int v) {
        if (self) self->min = v;
    };
    grow_.onChange([self](double) {
        if (self) self->layoutFrame();
    });
    alpha_.onChange([self](double a) {
        // Drawn or not: the card grows from nothing, so a fade adds little.
        if (self) self->frameView_->setVisible(a > 0);
    });
}

void TimePopup::viewDidLayoutSubviews() {
    QWidget* root = view();
    opaticyButton_->setGeometry(root->rect());
    const int screenW = root->width();
    const int trailing = screenW - (sourceRect.x() + sourceRect.width()) + 5;
    // Under its button, moved up where the window would cut it, and no taller than the window leaves room for
    // (the columns scroll in what they get).
    const int height = std::min(kHeight, std::max(0, root->height() - 2 * kWindowMargin));
    const int top = std::clamp(sourceRect.y() + 45, kWindowMargin, std::max(kWindowMargin, root->height() - kWindowMargin - height));
    containerView_->setGeometry(screenW - trailing - kWidth, top, kWidth, height);
    layoutFrame();
}

void TimePopup::layoutFrame() {
    // Grows from the container's top-right corner.
    const double t = grow_.value();
    const int w = static_cast<int>(std::lround(kWidth * t));
    const int h = static_cast<int>(std::lround(containerView_->height() * t));
    frameView_->setGeometry(kWidth - w, 0, w, h);
    hourPickView_->setGeometry(0, 0, std::min(125, w), h);
    minPickView_->setGeometry(125, 0, std::max(0, w - 125), h);
}

void TimePopup::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    grow_.animateTo(1, 0.3);
    alpha_.animateTo(1, 0.3);
}

void TimePopup::closeTimePopup() {
    hourPickView_->hide();
    minPickView_->hide();
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    grow_.animateTo(0, 0.25, AnimationCurve::easeInOut, [weakSelf](bool) {
        auto self = std::static_pointer_cast<TimePopup>(weakSelf.lock());
        if (!self) return;
        self->dismiss(false);
        auto delegate = self->delegate.lock();
        if (!delegate) return;
        delegate->didChooseTime(self->min * 60 + self->hours * 3600);
    });
}

}  // namespace vireloom
