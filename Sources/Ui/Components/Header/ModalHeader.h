#pragma once
#include <QWidget>

class QLabel;

namespace vireloom {

class RoundedView;

// The top of a bottom sheet: a small grab indicator above a centred title.
class ModalHeader : public QWidget {
    Q_OBJECT
public:
    explicit ModalHeader(QWidget* parent = nullptr);

    RoundedView* indicatorView() const { return indicatorView_; }
    QLabel* titleLabel() const { return titleLabel_; }

    // Recolours the title and the indicator for "light", "dark" and "old"; other values change nothing.
    void applyReadingMode(const QString& mode);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupModalHeaderViews();
    void layoutModalHeaderViews();
    RoundedView* indicatorView_;
    QLabel* titleLabel_;
};

}  // namespace vireloom
