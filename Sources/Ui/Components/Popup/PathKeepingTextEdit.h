#pragma once
#include <QPointF>
#include <QString>
#include <QTextEdit>

namespace vireloom {

// Read-only text a person can select and copy, in which one part (a file's path) is taken whole: a drag
// that ends on its last letter or past it (over the punctuation and spaces right after it, at the end of
// its line, on the line below or under the text) selects it to its end and no further, wherever the drag
// began before that letter; a double-click or a triple-click on it selects it whole, and a second
// double-click keeps it so. A path broken over lines, its last letter at the end of one and the
// sentence's full stop alone on the next, is otherwise short of a letter or long by the stop where the
// drag ends; and a double-click would take one folder's name. Elsewhere, and for a selection changed by
// the keys, the text selects as any text does.
class PathKeepingTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit PathKeepingTextEdit(QWidget* parent = nullptr);

    // Shows `text` with its first `path` (none when empty or not in it) taken whole.
    void setText(const QString& text, const QString& path);
    const QString& path() const { return path_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // A selection of the path up to before its last letter that ends on that letter or past it ends at its end.
    void keepPathWhole();
    void selectPath();
    bool onPath(QPointF point) const;
    // The position of the character under `point` (viewport coordinates); -1 where there is none.
    int characterAt(QPointF point) const;

    QString path_;
    int pathStart_ = -1;
    bool dragging_ = false;      // the left button went down in the text and is still held
    bool doubleClicked_ = false;  // the last press was a double-click: the next one may be a triple-click
    bool pathHeld_ = false;       // a double- or triple-click on the path selected it, its button still held
};

}  // namespace vireloom
