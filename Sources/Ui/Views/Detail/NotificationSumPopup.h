#pragma once
#include <QWidget>
#include <functional>
#include <memory>

#include "Rx/Disposable.h"

class QLabel;

namespace vireloom {

class DetailViewModel;
class MainButton;
class RoundedView;
class SymbolButton;

// "Chapter unsummarized": asks whether to continue summarising the book. It only reports the
// choice; the detail screen hides it. Follows the reading colour mode.
class NotificationSumPopup : public QWidget {
    Q_OBJECT
public:
    explicit NotificationSumPopup(QWidget* parent = nullptr);

    SymbolButton* opacityButton() const { return opacityButton_; }
    RoundedView* frameView() const { return frameView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* subtitleLabel() const { return subtitleLabel_; }
    MainButton* cancelButton() const { return cancelButton_; }
    MainButton* acceptButton() const { return acceptButton_; }

    // Cancel and the dimmed background (300 ms, latest wins).
    std::function<void()> hidePopupAction;
    // Continue Summarizing (300 ms, latest wins).
    std::function<void()> acceptAction;

    void applyReadingMode(const QString& mode);

private:
    void setupViews();
    void bindActions();

    SymbolButton* opacityButton_;
    RoundedView* frameView_;
    QLabel* titleLabel_;
    QLabel* subtitleLabel_;
    MainButton* cancelButton_;
    MainButton* acceptButton_;
    DisposeBag disposeBag_;
    std::shared_ptr<DetailViewModel> detailViewModel_;
};

}  // namespace vireloom
