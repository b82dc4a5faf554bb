#pragma once
#include "Components/Others/RoundedView.h"
#include "Framework/AnimatedValue.h"

namespace vireloom {

// The thin reading-progress bar: the view is the track, `progessView` the filled bar inside it.
class LineProgressView : public RoundedView {
    Q_OBJECT
public:
    explicit LineProgressView(QWidget* parent = nullptr);

    RoundedView* progessView() const { return progessView_; }

    // Fills percent (0…100) of `width` (the width that 100 % fills), animated over 0.25 s. A bar
    // longer than the track is clipped by it.
    void setProgress(double width, double percent);
    // Recolours track and bar for "light", "dark" and "old"; other values change nothing.
    void applyReadingMode(const QString& mode);
    // The bar's trailing inset from the track's trailing edge, as drawn now.
    double trailingInset() const { return trailingInset_.value(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutBar();
    RoundedView* progessView_;
    // Starts as large as it can be, so the bar starts with no width.
    AnimatedValue trailingInset_{9223372036854775807.0};
};

}  // namespace vireloom
