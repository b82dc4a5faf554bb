#pragma once
#include <QWidget>

class QLabel;

namespace vireloom {

class MainButton;

// A summarise bar with an "All Chapters" button. Nothing places it yet and it binds no action.
class GuideBottomView : public QWidget {
    Q_OBJECT
public:
    explicit GuideBottomView(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return titleLabel_; }
    QWidget* spacingView() const { return spacingView_; }
    MainButton* allButton() const { return allButton_; }
    QWidget* lineView() const { return lineView_; }

private:
    void styling();
    void layout();

    QLabel* titleLabel_;
    QWidget* spacingView_;
    MainButton* allButton_;
    QWidget* lineView_;
};

}  // namespace vireloom
