/*
 * Declares the "About" block, which exposes its two labels for callers to fill and style.
 */
#pragma once
#include <QWidget>

class QLabel;

namespace vireloom {

// "About" and the book's introduction.
class AboutBookView : public QWidget {
    Q_OBJECT
public:
    explicit AboutBookView(QWidget* parent = nullptr);
    QLabel* aboutTitleLabel() const { return aboutTitleLabel_; }
    QLabel* aboutContentLabel() const { return aboutContentLabel_; }

private:
    // Both labels are created as children of the view, which owns them.
    QLabel* aboutTitleLabel_;
    QLabel* aboutContentLabel_;
};

}  // namespace vireloom
