#pragma once
#include <QWidget>

class QLabel;

namespace vireloom {

class SymbolButton;

// The reader's page label between a back and a next chevron. No state: the reader writes the text
// and the chevrons' alpha.
class PageControlView : public QWidget {
    Q_OBJECT
public:
    explicit PageControlView(QWidget* parent = nullptr);

    QLabel* countLabel() const { return countLabel_; }
    SymbolButton* backButton() const { return backButton_; }
    SymbolButton* nextButton() const { return nextButton_; }

    // The label's colour for a mode; other values are printed and change nothing.
    void applyReadingMode(const QString& mode);

private:
    QLabel* countLabel_;
    SymbolButton* backButton_;
    SymbolButton* nextButton_;
};

}  // namespace vireloom
