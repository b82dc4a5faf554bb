#pragma once
#include <QObject>

class QWidget;

namespace vireloom {

// The picture an X11 window shows the moment it maps. The X server shows a new window at once, while
// the app paints it only once told the window is exposed: for that while the window shows what lay
// there (black, under a window manager's frame). Drawn beforehand and made the window's X background,
// its first picture shows from the start. Let go once the window is exposed, so that later exposures
// (a resize, a window moved off it) never bring that old picture back. Owned by the window.
class X11MapPicture : public QObject {
public:
    // Draws `window` (not shown yet, at the size it maps with) and sets that picture; nothing where
    // the window system is not X11 or keeps pixels in a form this does not write.
    static void set(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit X11MapPicture(QWidget* window);

    QWidget* window_;
};

}  // namespace vireloom
