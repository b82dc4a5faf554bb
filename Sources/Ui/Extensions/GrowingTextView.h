#pragma once
#include <QPlainTextEdit>

class QLabel;

namespace vireloom {

// A text view that grows with its content between a minimum and a maximum height, with a
// placeholder label in the text's own font that hides while there is text.
class GrowingTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit GrowingTextView(QWidget* parent = nullptr);

    QLabel* placeholderLabel() const { return placeholderLabel_; }
    void setPlaceholder(const QString& text);
    QString placeholder() const;
    void setMinHeight(int height);
    void setMaxHeight(int height);
    // The height the content asks for, within the limits.
    int fittingHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    QLabel* placeholderLabel_;
    int minHeight_ = 0;
    int maxHeight_ = QWIDGETSIZE_MAX;
};

}  // namespace vireloom
