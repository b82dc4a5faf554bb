#pragma once
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

namespace vireloom {

class AnimatedValue;
class DesktopScrollInput;
class ScrollIndicator;

// Gives a screen's root view the room its layout is made for. Where the root is shorter than its design
// height, its constrained children are laid out on a page of the design height that scrolls under the
// root (wheel and drag); the pinned children stay laid out on the root's own edges, above the page. An
// overlay (a child whose constraints lay it over the whole root: a popup, a prompt, a tour's dim, a
// loading layer) is pinned without asking, so what it shows lies in the window whatever the page's
// scroll; a child that covers the root yet belongs to the page says so (keepOnPage). Footers and other
// rows kept on the window are pinned by their screen (pin). At the end of the page everything lies
// where the design layout puts it, so each control can be brought whole into view, clear of the pinned
// rows. Where the root is tall enough, nothing changes.
class ScrollingRoot : public QObject {
    Q_OBJECT
public:
    // `designHeight` is read at every layout (it may follow the window); 0 or less: the root's own height.
    static ScrollingRoot* install(QWidget* root, std::function<double()> designHeight);
    // The scrolling of `root`, if it has one.
    static ScrollingRoot* of(const QWidget* root);
    // The nearest scrolling root around `widget` (itself included).
    static ScrollingRoot* around(const QWidget* widget);
    // Keeps `child` (a constrained child of a root) on the root's own edges. It lies over the page's
    // children made before it.
    static void pin(QWidget* child);
    // Lays `child`, which covers the root, on the page rather than the window (as the page's pictures).
    static void keepOnPage(QWidget* child);
    // Whether `child` lies on the root's own edges: pinned, or an overlay not kept on the page.
    static bool isPinned(const QWidget* child);

    // The page's height: the design height, or the root's where that is taller.
    double pageHeight() const;
    double offset() const;
    double maxOffset() const;
    void setOffset(double offset);
    // Scrolls (at once, or gliding) the least that shows `widget` (a descendant on the page) whole and
    // clear of the pinned rows, `margin` around it where there is room.
    void reveal(QWidget* widget, double margin = 12, bool animated = false);
    // The same for a rectangle of the root (where the page shows it now).
    void reveal(const QRect& where, double margin = 12, bool animated = false);
    // The part of the root the page shows uncovered by pinned rows, in the root's coordinates.
    int visibleTop() const;
    int visibleBottom() const;

    QWidget* root() const { return root_; }
    // The thin bar on the root's right edge, between the pinned rows, that shows while the page is
    // taller than the root how much of it lies above and below; it takes no input.
    ScrollIndicator* scrollBar() const;

    // The root's children were laid out anew (its size or a row changed): the bar is measured again once
    // they all are, before the next frame.
    void pageLaidOut();

signals:
    // The page moved, or the root was laid out again.
    void scrolled();

private:
    ScrollingRoot(QWidget* root, std::function<double()> designHeight);
public:
    ~ScrollingRoot() override;
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void placeBar();

    QPointer<QWidget> root_;
    std::function<double()> designHeight_;
    double offset_ = 0;
    std::unique_ptr<AnimatedValue> glide_;
    double glideFrom_ = 0, glideTo_ = 0;
    QPointer<ScrollIndicator> bar_;
    bool barQueued_ = false;
    double laidPageHeight_ = 0;  // the page's height at its last layout
};

}  // namespace vireloom
