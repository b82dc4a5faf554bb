#pragma once
#include <QWidget>

class QLabel;

namespace vireloom {

class ActivityIndicator;

// The full-screen "Generating Audio…" overlay the detail screen shows while a chapter's speech is
// made. No cancel control.
class LoadingAudioView : public QWidget {
    Q_OBJECT
public:
    explicit LoadingAudioView(QWidget* parent = nullptr);

    QWidget* containerView() const { return containerView_; }
    QWidget* centerFrameView() const { return centerFrameView_; }
    ActivityIndicator* loadingView() const { return loadingView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* subtitleLabel() const { return subtitleLabel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* containerView_;
    QWidget* centerFrameView_;
    ActivityIndicator* loadingView_;
    QLabel* titleLabel_;
    QLabel* subtitleLabel_;
};

}  // namespace vireloom
