/*
 * Drives a QLabel through a loading animation. Starting shows the fixed text alone. A
 * main-scheduler timer then steps the shown text one animated character at a time, rebuilding it
 * each tick from the character count of what is shown. Each tick schedules the next before
 * stepping, and the chain ends once animating_ is false or the label is gone. Stopping cancels the
 * timer and shows the text that stringType_ chooses.
 */
#include "WyLoadingLabel.h"

#include <QPointer>

#include "Extensions/AppFonts.h"
#include "Extensions/ViewExtensions.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

WyLoadingLabel::WyLoadingLabel(const QString& staticText, const QString& animateText, QWidget* parent)
    : QLabel(parent), staticText_(staticText), animateText_(animateText) {
    setupLoadingLabel();
}

WyLoadingLabel::WyLoadingLabel(QWidget* parent) : QLabel(parent) { setupLoadingLabel(); }

WyLoadingLabel::~WyLoadingLabel() { timer_.dispose(); }

void WyLoadingLabel::setupLoadingLabel() {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setText(staticText_ + animateText_);
    setWordWrap(true);
    setFont(appFont(static_cast<int>(textSize_), FontStyle::Bold));
}

void WyLoadingLabel::awakeFromNib() {
    setupLoadingLabel();
    if (autoAnimated_) startAnimating();
}

void WyLoadingLabel::setStaticText(const QString& text) {
    staticText_ = text;
    updateDisplayedText();
}

void WyLoadingLabel::setAnimateText(const QString& text) {
    animateText_ = text;
    updateDisplayedText();
    startAnimating();
}

void WyLoadingLabel::setTextSize(double size) {
    textSize_ = size;
    QFont f = font();
    f.setPixelSize(std::max(1, qRound(size)));
    setFont(f);
}

void WyLoadingLabel::updateDisplayedText() {
    switch (stringType_) {
        case StringType::fullString: setText(staticText_ + animateText_); break;
        case StringType::staticString: setText(staticText_); break;
        case StringType::animateString: setText(animateText_); break;
    }
}

void WyLoadingLabel::invalidateTimer() {
    timer_.dispose();
    timer_ = Disposable();
    animating_ = false;
}

void WyLoadingLabel::startAnimating() {
    if (animating_) {
        invalidateTimer();
        updateDisplayedText();
    }
    // With nothing to animate, the label keeps the text it shows and no timer runs.
    if (animateText_.isEmpty()) return;
    setText(staticText_);
    animating_ = true;
    scheduleTick();
}

void WyLoadingLabel::scheduleTick() {
    // QPointer lets a tick that fires after the label is destroyed return without touching it; the
    // destructor also disposes the pending timer.
    QPointer<WyLoadingLabel> self(this);
    timer_ = sharedSchedulers().main->scheduleAfter(timerInterval_, [self] {
        if (!self || !self->animating_) return;
        // The next tick is scheduled before the step, so a step that stops the animation disposes
        // this new tick too.
        self->scheduleTick();
        self->animateNextStep();
    });
}

void WyLoadingLabel::stopAnimating() {
    invalidateTimer();
    updateDisplayedText();
}

void WyLoadingLabel::animateNextStep() {
    if (animateText_.isEmpty()) {
        stopAnimating();
        return;
    }
    const QString current = text();
    if (current.isEmpty()) return;
    const QStringList animated = userCharacters(animateText_);
    const qsizetype staticCount = userCharacters(staticText_).size();
    const qsizetype currentCount = userCharacters(current).size();
    auto prefix = [&](qsizetype n) { return staticText_ + QStringList(animated.mid(0, n)).join(QString()); };

    // This is the number of animated characters to show next. With static "Processing" (10) and
    // animated "..." (3), a shown "Processing." (11) gives k = 2; a shown "Processing..." (13)
    // gives k = 4, past the end.
    const qsizetype k = currentCount + 1 - staticCount;
    if (animationType_ == AnimationType::defaults) {
        if (k <= animated.size()) {
            setText(prefix(k));
        } else if (repeats_) {
            setText(staticText_);
        } else {
            stopAnimating();
        }
    } else if (!isReversing_) {
        if (k <= animated.size()) {
            setText(prefix(k));
            if (k == animated.size()) isReversing_ = true;
        }
    } else {
        // This shows one fewer animated character: from "Processing.." (12), m = 1. At
        // "Processing" (10), m = -1, so the fixed text is shown for a second tick before growing
        // again.
        const qsizetype m = currentCount - staticCount - 1;
        if (m >= 0) {
            setText(prefix(m));
        } else if (repeats_) {
            setText(staticText_);
            isReversing_ = false;
        } else {
            stopAnimating();
        }
    }
}

}  // namespace vireloom
