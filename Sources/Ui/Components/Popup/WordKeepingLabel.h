#pragma once
#include <QFont>
#include <QLabel>
#include <QString>
#include <vector>

namespace vireloom {

// A plain-text label that breaks its lines at spaces and line breaks only, so a path, an address or a
// name is never split at a slash or a hyphen. A word wider than the label gets a line of its own, in a
// smaller size (down to half) until it fits; only a word still too wide at half size is broken, where
// the line ends.
class WordKeepingLabel : public QLabel {
    Q_OBJECT
public:
    struct Line {
        QString text;
        QFont font;
    };

    explicit WordKeepingLabel(QWidget* parent = nullptr);

    // The lines the text takes in `width` pixels, top to bottom.
    std::vector<Line> linesFor(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vireloom
