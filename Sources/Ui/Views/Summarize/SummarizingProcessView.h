#pragma once
#include <QWidget>

class QLabel;

namespace vireloom {

class CircularProgressDelegate;
class CustomCircularProgressView;
class ScreenHeader;
class WyLoadingLabel;

// The body both summarising screens show: the ring (140 × 140 scaled), the animated "Processing"
// title overlapping the ring's lowest 24 points, and the hint below it. As large as its content.
class SummarizingProcessView : public QWidget {
    Q_OBJECT
public:
    explicit SummarizingProcessView(CircularProgressDelegate* ringDelegate, QWidget* parent = nullptr);

    // Titles the screen's placed header "Summarizing" (close, no back, no line), adds this view centred
    // on the screen's root view and starts the title's animation. Called from the screens' setupViews.
    static SummarizingProcessView* install(QWidget* root, ScreenHeader& header, CircularProgressDelegate* ringDelegate);

    CustomCircularProgressView* processProgress() const { return processProgress_; }
    WyLoadingLabel* processTitleLabel() const { return processTitleLabel_; }
    QLabel* processSubTitleLabel() const { return processSubTitleLabel_; }

    QSize sizeHint() const override;
    // The shortest root that shows the view whole where `install` centres it, clear of the header.
    double leastRootHeight() const;

private:
    CustomCircularProgressView* processProgress_;
    WyLoadingLabel* processTitleLabel_;
    QLabel* processSubTitleLabel_;
};

}  // namespace vireloom
