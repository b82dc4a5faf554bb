#pragma once
#include <QColor>
#include <QWidget>
#include <functional>

#include "Rx/Disposable.h"

class QLabel;

namespace vireloom {

class SymbolButton;

// The detail screen's header strip: a close button on the right and a centred title.
class ScreenHeaderDetail : public QWidget {
    Q_OBJECT
public:
    explicit ScreenHeaderDetail(QWidget* parent = nullptr);

    SymbolButton* closeButton() const { return closeButton_; }
    QLabel* titleLabel() const { return titleLabel_; }

    // Run (300 ms, latest wins) for close taps, when set.
    std::function<void()> closeAction;

    // Background for "dark", "light" and "old"; any other value is printed and changes nothing.
    void applyReadingMode(const QString& mode);
    QColor backgroundColor() const { return background_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setupViews();
    void bindActions();

    SymbolButton* closeButton_;
    QLabel* titleLabel_;
    DisposeBag disposeBag_;
    QColor background_;
};

}  // namespace vireloom
