#pragma once
#include <QByteArray>
#include <QImage>
#include <QMargins>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace vireloom::test {

// A desktop of a test's own for the app executable, as a laptop shows it: an X server of one screen of
// `screen` (Xvfb, its display number picked by the server), a window manager that draws a title bar and
// border around each window and honours panels' struts (openbox), and, unless `panelHeight` is 0, a panel
// of that many pixels along the bottom edge that reserves its strip (tools/x11-panel.py). Needs the
// packages xvfb, openbox and xdotool (tools/install-deps.sh). Where windows lie and what they show is read
// over one X connection of its own, which stays open as long as the desktop; the mouse is xdotool's.
// Everything ends with it.
class VirtualDesktop {
public:
    VirtualDesktop(QSize screen, int panelHeight);
    ~VirtualDesktop();
    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;

    // Empty once the desktop is up, else what went wrong.
    const std::string& problem() const { return problem_; }
    QString display() const { return display_; }
    // The screen less the panels, as the window manager publishes it.
    QRect workArea() const { return workArea_; }
    enum class Edge { top, bottom };
    // Puts a panel up now along `edge`, beside what is there already; whether it came up (else see problem()).
    bool putUpPanel(int height, Edge edge = Edge::bottom);
    // Ends every panel and waits until the work area is the whole screen again; whether it is.
    bool takeDownPanels();
    // `base` with the app put on this desktop (the xcb platform on this display).
    QProcessEnvironment appEnvironment(QProcessEnvironment base) const;
    // The same, the app on a data folder `home` and a runtime folder of a test's own, the session bus at
    // `bus` and the local backend at `backend` (its base URL), with launch's pause skipped and no sound.
    QProcessEnvironment appEnvironment(QProcessEnvironment base, const std::filesystem::path& home,
                                       const std::filesystem::path& runtime, const QString& bus,
                                       const QString& backend) const;

    // A top-level window as the X server and the window manager place it.
    struct Placed {
        QRect client;   // the window's own area, in screen coordinates
        QMargins frame; // what the window manager draws around it
        QRect outer() const { return client.marginsAdded(frame); }
    };
    // The shown window of the process `pid`, once it has one (0 when none came in time).
    unsigned long windowOf(qint64 pid) const;
    // Where `window` is now (a client of -1s where it cannot be read).
    Placed placement(unsigned long window) const;
    // Moves the pointer to `at` in `window`'s own coordinates and clicks the left button there.
    bool clickIn(unsigned long window, QPoint at) const;
    // The same, as a hand often clicks: the pointer moves `wobble` between the press and the release.
    bool clickIn(unsigned long window, QPoint at, QPoint wobble) const;
    // Moves the pointer to `at` in `window`'s own coordinates and turns the wheel one notch there, down
    // or up.
    bool wheelIn(unsigned long window, QPoint at, bool down) const;
    // What `window` shows now, as the X server has it (the whole screen for 0); a null image where it
    // cannot be read.
    QImage grab(unsigned long window = 0) const;

private:
    // Moves the pointer to `at` in `window` and presses and releases `button` there (X's 1 is the left
    // button, 4 and 5 the wheel's notch up and down; 0 only moves the pointer).
    bool pressIn(unsigned long window, QPoint at, int button) const;
    // Where the pointer is on the screen ((-1, -1) where it cannot be read).
    QPoint pointer() const;
    // The root window of the screen.
    unsigned long root() const;
    // Runs an X tool on this display to its end; its standard output.
    QByteArray run(const QString& program, const QStringList& arguments, bool* ok = nullptr) const;

    std::string problem_;
    QString display_;
    QProcessEnvironment environment_;
    QRect workArea_;
    std::filesystem::path config_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> manager_;
    std::vector<std::unique_ptr<QProcess>> panels_;
    xcb_connection_t* connection_ = nullptr;
    unsigned int frameExtents_ = 0;  // the atom _NET_FRAME_EXTENTS
};

}  // namespace vireloom::test
