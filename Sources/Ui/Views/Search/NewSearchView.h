#pragma once
#include <QString>
#include <QWidget>
#include <functional>

#include "Rx/Disposable.h"

class QLineEdit;

namespace vireloom {

class RoundedView;
class SymbolButton;

// The search screen's field: a rounded text field with a clear button while it holds text, and a
// magnifying glass beside it that submits the trimmed text. Return only closes the keyboard.
class NewSearchView : public QWidget {
    Q_OBJECT
public:
    explicit NewSearchView(QWidget* parent = nullptr);

    RoundedView* searchView() const { return searchView_; }
    SymbolButton* clearButton() const { return clearButton_; }
    QLineEdit* searchTextField() const { return searchTextField_; }
    SymbolButton* searchButton() const { return searchButton_; }

    // Called with the trimmed text on every submit, the empty text included.
    std::function<void(const QString&)> searchAction;

    // Empties the field as the program does (no edit is reported) and hides the clear button.
    void clearText();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupStyle();
    void layoutSearchViews();
    void bindActions();
    void submit();
    // What the user's edit leaves in the field decides the clear button.
    void textWillChange(const QString& text);

    RoundedView* searchView_;
    SymbolButton* clearButton_;
    QLineEdit* searchTextField_;
    SymbolButton* searchButton_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
