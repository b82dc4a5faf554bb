#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QTextDocument>
#include <QWidget>
#include <vector>

namespace vireloom {

// A label of styled runs (font, colour, underline), left-aligned and vertically centred, wrapping
// at its width. The runs are plain text: nothing in them is read as markup. It can tell which
// character lies under a point, for labels with a tappable part.
class AttributedLabel : public QWidget {
    Q_OBJECT
public:
    struct Run {
        QString text;  // "\n" breaks the line
        QFont font;
        QColor color;
        bool underline = false;
    };

    explicit AttributedLabel(QWidget* parent = nullptr);

    void setRuns(const std::vector<Run>& runs);
    // The text of all runs, "\n" for each line break; character indices count in it (UTF-16 units).
    QString text() const { return text_; }
    // The character under `point` (in this label's coordinates), the nearest on that line when the
    // point lies beside the text; -1 without text.
    int characterIndexAt(QPointF point) const;
    // Where the text is drawn inside the label.
    QPointF textOrigin() const;
    const QTextDocument& document() const { return document_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString text_;
    mutable QTextDocument document_;
};

}  // namespace vireloom
