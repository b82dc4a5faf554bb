#pragma once
#include <QWidget>
#include <functional>

#include "Rx/Disposable.h"

class QLabel;

namespace vireloom {

class RoundedView;
class SymbolButton;

// The bar at the top of full screens and sheets: a back button on the left or a close button on
// the right, a centred title and an optional hairline. 50 × s tall.
class ScreenHeader : public QWidget {
    Q_OBJECT
public:
    explicit ScreenHeader(QWidget* parent = nullptr);

    SymbolButton* backButton() const { return backButton_; }
    SymbolButton* closeButton() const { return closeButton_; }
    // Blank, lying over the close button; a busy screen shows it to catch close taps itself.
    SymbolButton* closeWhenLoadingButton() const { return closeWhenLoadingButton_; }
    QLabel* titleLabel() const { return titleLabel_; }
    RoundedView* lineView() const { return lineView_; }

    // Reported (after the 300 ms latest-wins throttle) for taps on the back or the close button.
    std::function<void()> closeAction;

    void setupHeader(const QString& title, bool showBack, bool showLine);
    // Recolours the title and the hairline for "light", "dark" and "old"; other values change nothing.
    void applyReadingMode(const QString& mode);

    // The height screens place it at: 50 × s.
    static int preferredHeight();
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupHeaderViews();
    void layoutHeaderViews();
    void bindHeaderActions();

    SymbolButton* backButton_;
    SymbolButton* closeButton_;
    QLabel* titleLabel_;
    SymbolButton* closeWhenLoadingButton_;
    RoundedView* lineView_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
