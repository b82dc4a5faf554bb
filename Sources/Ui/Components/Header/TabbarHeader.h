#pragma once
#include <QWidget>
#include <functional>

#include "Rx/Disposable.h"

class QLabel;

namespace vireloom {

class SymbolButton;

// A header with the app's name, a back button and a (hidden) search button. No screen shows it yet.
class TabbarHeader : public QWidget {
    Q_OBJECT
public:
    explicit TabbarHeader(QWidget* parent = nullptr);

    SymbolButton* backButton() const { return backButton_; }
    SymbolButton* searchButton() const { return searchButton_; }
    QLabel* titleLabel() const { return titleLabel_; }

    std::function<void()> onBackAction;
    std::function<void()> onOpenSearchAction;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutContent();
    SymbolButton* backButton_;
    SymbolButton* searchButton_;
    QLabel* titleLabel_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
