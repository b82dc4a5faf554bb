#pragma once
#include <QWidget>
#include <functional>

#include "Components/Popup/NotificationPopupType.h"
#include "Rx/Disposable.h"

class QLabel;

namespace vireloom {

class MainButton;
class RoundedView;
class SymbolButton;

// The confirm-or-notice card over a dimmed layer: a title, a message and either Cancel and an
// accept button or one centred button. It only reports taps; the screen hides it.
class NotificationPopup : public QWidget {
    Q_OBJECT
public:
    explicit NotificationPopup(QWidget* parent = nullptr);

    SymbolButton* opacityButton() const { return opacityButton_; }
    RoundedView* frameView() const { return frameView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* subtitleLabel() const { return subtitleLabel_; }
    MainButton* cancelButton() const { return cancelButton_; }
    MainButton* acceptButton() const { return acceptButton_; }
    MainButton* centerButton() const { return centerButton_; }

    // Reported (300 ms, latest wins) for Cancel and the dimmed layer.
    std::function<void()> hidePopupAction;
    // Reported (300 ms, latest wins) for the accept and the centre button.
    std::function<void()> acceptAction;

    // Records the type app-wide and fills the card for it.
    void configureForType(NotificationPopupType type);
    // Fills the card with words of its own over Cancel and the accept button, labelled `cancel` and
    // `accept`, for a popup that is none of the types (the type recorded app-wide stays as it was).
    void configure(const QString& title, const QString& message, const QString& cancel, const QString& accept);

private:
    void fill(const QString& title, const QString& message, bool singleButton, const QString& cancel, const QString& accept);
    void setupPopupViews();
    void layoutPopupViews();
    void bindPopupButtons();
    void relayout();
    void fitMessage(const QString& message);

    SymbolButton* opacityButton_;
    RoundedView* frameView_;
    QLabel* titleLabel_;
    QLabel* subtitleLabel_;
    MainButton* cancelButton_;
    MainButton* acceptButton_;
    MainButton* centerButton_;
    QWidget* buttonRow_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
