#pragma once
#include <QLabel>
#include <QStringList>

#include "Extensions/AppFonts.h"

namespace vireloom {

// A plain-text label that wraps at word boundaries and shows at most `maximumLines` lines, the
// last one ended with an ellipsis when the text is longer. Vertical alignment follows alignment().
class LineLimitedLabel : public QLabel {
    Q_OBJECT
public:
    explicit LineLimitedLabel(int maximumLines, QWidget* parent = nullptr);
    // A card label: the app face of `style` at `size` in `color`.
    static LineLimitedLabel* make(QWidget* parent, int maximumLines, const QColor& color, int size, FontStyle style,
                                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);

    int maximumLines() const { return maximumLines_; }
    // The lines drawn at `width` (the current width when negative).
    QStringList visibleLines(int width = -1) const;
    // The height of the lines drawn at `width`.
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maximumLines_;
};

}  // namespace vireloom
