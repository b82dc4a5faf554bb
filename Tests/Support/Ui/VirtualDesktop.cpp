/*
 * Builds a throwaway X desktop for one test: Xvfb on a free display, openbox with an empty
 * configuration folder, and panels from a Python script that reserve screen strips and report the
 * resulting work area. An xcb connection answers geometry, pointer and screenshot queries, while
 * xdotool, run with the desktop's environment, moves and clicks the pointer. Any failure during
 * construction sets problem_ and returns early, leaving later members unset. The destructor ends
 * panels, window manager, connection and server in that order and deletes the configuration
 * folder.
 */
#include "VirtualDesktop.h"

#include <xcb/xcb.h>

#include <QStandardPaths>
#include <cstdlib>

#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/ProcessOutput.h"

namespace vireloom::test {

namespace {
// The Python interpreter itself: a version manager's stand-in on the PATH takes most of a second to hand
// each start on, so the stand-in is asked once for the interpreter it starts (empty until then).
QString& python() {
    // The static keeps the answer for every later desktop in the same test process.
    static QString interpreter;
    return interpreter;
}

void end(std::unique_ptr<QProcess>& process) {
    // A null or already ended process needs nothing.
    if (!process || process->state() == QProcess::NotRunning) return;
    process->terminate();
    // Terminate is tried first; kill follows only when the process has not ended within the
    // deadline.
    if (!process->waitForFinished(kProcessDeadlineMs)) {
        process->kill();
        process->waitForFinished(kProcessDeadlineMs);
    }
}
}  // namespace

VirtualDesktop::VirtualDesktop(QSize screen, int panelHeight) {
    // All tools are checked before anything starts, so an absent one is reported without leaving
    // processes behind.
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "python3"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            problem_ = std::string(tool) + " is missing: tools/install-deps.sh installs it";
            return;
        }
    }
    // This folder becomes XDG_CONFIG_HOME for the window manager and panels, and the destructor
    // removes it.
    config_ = makeTempFolder("vireloom-desktop");
    // Asked while the server starts.
    QProcess ask;
    // The lookup runs in parallel with the server start and is read only after the display is
    // known.
    if (python().isEmpty()) ask.start("python3", {"-c", "import sys; print(sys.executable)"});
    server_ = std::make_unique<QProcess>();
    // The server picks a free display and writes its number once it takes connections.
    server_->start("Xvfb", {"-displayfd", "1", "-screen", "0", QString("%1x%2x24").arg(screen.width()).arg(screen.height()),
                            "-nolisten", "tcp"});
    QByteArray number;
    if (!readUntil(*server_, number, [](const QByteArray& o) { return o.contains('\n'); })) {
        problem_ = "Xvfb did not start: " + server_->readAllStandardError().toStdString();
        return;
    }
    // An output of "1\n" gives the display ":1".
    display_ = ":" + QString::fromUtf8(number).trimmed();
    if (python().isEmpty()) {
        const bool told = ask.waitForFinished(kProcessDeadlineMs) && ask.exitCode() == 0;
        const QString path = QString::fromUtf8(ask.readAllStandardOutput()).trimmed();
        // If the lookup fails or prints nothing, the panels are started through plain "python3".
        python() = told && !path.isEmpty() ? path : QString("python3");
    }
    connection_ = xcb_connect(display_.toUtf8().constData(), nullptr);
    // xcb_connect returns a connection object even on failure, so the error must be asked for; the
    // destructor still disconnects it.
    if (xcb_connection_has_error(connection_)) {
        problem_ = "no connection to the X server on " + display_.toStdString();
        return;
    }
    const char atom[] = "_NET_FRAME_EXTENTS";
    // Length excludes the terminating NUL; only_if_exists 0 creates the atom when absent, and a
    // null reply leaves frameExtents_ as it was.
    if (auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, sizeof atom - 1, atom), nullptr)) {
        frameExtents_ = reply->atom;
        std::free(reply);
    }

    // Until a panel reports, the work area is the whole screen.
    workArea_ = QRect(QPoint(0, 0), screen);
    // Neither takes anything from the person's own configuration.
    environment_ = QProcessEnvironment::systemEnvironment();
    // DISPLAY and XDG_CONFIG_HOME, stored in environment_, are reused for every panel and for
    // run().
    environment_.insert("DISPLAY", display_);
    environment_.insert("XDG_CONFIG_HOME", QString::fromStdString(config_.string()));
    manager_ = std::make_unique<QProcess>();
    manager_->setProcessEnvironment(environment_);
    // The window manager is not waited for here; the panel started next waits for it.
    manager_->start("openbox", {"--sm-disable"});
    // With no panel the script only waits for the window manager.
    putUpPanel(panelHeight);
}

// Each panel's input is closed before it is ended, as in the destructor; afterwards a height-0
// panel is added to panels_, and its report decides the result.
bool VirtualDesktop::takeDownPanels() {
    for (auto& panel : panels_) {
        panel->closeWriteChannel();
        end(panel);
    }
    panels_.clear();
    // A panel of no height waits until the work area is the whole screen.
    return putUpPanel(0);
}

bool VirtualDesktop::putUpPanel(int height, Edge edge) {
    // The panel waits for the window manager, and says where the work area is once it leaves the strip out.
    auto& panel = *panels_.emplace_back(std::make_unique<QProcess>());
    panel.setProcessEnvironment(environment_);
    // VIRELOOM_SOURCE_DIR is joined to the script path by string-literal concatenation.
    panel.start(python(), {VIRELOOM_SOURCE_DIR "/tools/x11-panel.py", QString::number(height),
                            edge == Edge::top ? "top" : "bottom"});
    QByteArray said;
    // Waiting for a full line after "ready" keeps a partly written report from being parsed.
    if (!readUntil(panel, said, [](const QByteArray& o) { return o.contains("ready") && o.endsWith('\n'); })) {
        problem_ = "the panel did not come up: " + said.toStdString() + panel.readAllStandardError().toStdString() +
                   manager_->readAllStandardError().toStdString();
        return false;
    }
    // The report must be five space-separated words; the first is skipped and the rest are x, y,
    // width and height, so "ready 0 40 1280 760" gives a 1280x760 area at (0,40).
    const QStringList area = QString::fromUtf8(said).trimmed().split(' ');
    if (area.size() != 5) {
        problem_ = "the panel said " + said.toStdString();
        return false;
    }
    workArea_ = QRect(area[1].toInt(), area[2].toInt(), area[3].toInt(), area[4].toInt());
    return true;
}

// Panels and the window manager end before the X server they depend on.
VirtualDesktop::~VirtualDesktop() {
    for (auto& panel : panels_) {
        panel->closeWriteChannel();
        end(panel);
    }
    end(manager_);
    if (connection_) xcb_disconnect(connection_);
    end(server_);
    if (!config_.empty()) std::filesystem::remove_all(config_);
}

QProcessEnvironment VirtualDesktop::appEnvironment(QProcessEnvironment base) const {
    base.insert("DISPLAY", display_);
    // The xcb platform makes a Qt app open its windows on this display.
    base.insert("QT_QPA_PLATFORM", "xcb");
    return base;
}

// For the app under test: its own home and runtime folders, the given bus, and every service URL
// pointing at the backend.
QProcessEnvironment VirtualDesktop::appEnvironment(QProcessEnvironment base, const std::filesystem::path& home,
                                                   const std::filesystem::path& runtime, const QString& bus,
                                                   const QString& backend) const {
    auto env = appEnvironment(std::move(base));
    env.insert("VIRELOOM_HOME", QString::fromStdString(home.string()));
    env.insert("VIRELOOM_SKIP_LAUNCH_PAUSE", "1");
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus);
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("VIRELOOM_API_BASE_URL", backend);
    env.insert("VIRELOOM_SPEECH_BASE_URL", backend);
    // A backend of "B" gives "B/remote-config"; removing the file variable makes the app read its
    // configuration from this URL.
    env.insert("VIRELOOM_REMOTE_CONFIG_URL", backend + "/remote-config");
    env.remove("VIRELOOM_REMOTE_CONFIG_FILE");
    return env;
}

QByteArray VirtualDesktop::run(const QString& program, const QStringList& arguments, bool* ok) const {
    QProcess tool;
    tool.setProcessEnvironment(environment_);
    tool.start(program, arguments);
    // A tool that outlives the deadline is killed and reported as failed.
    const bool ended = tool.waitForFinished(kProcessDeadlineMs);
    if (!ended) {
        tool.kill();
        tool.waitForFinished(kProcessDeadlineMs);
    }
    // ok may be null when the caller needs only the output.
    if (ok) *ok = ended && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    return tool.readAllStandardOutput();
}

unsigned long VirtualDesktop::windowOf(qint64 pid) const {
    // Waits until the process has a window mapped on the screen.
    const QByteArray found = run("xdotool", {"search", "--sync", "--onlyvisible", "--pid", QString::number(pid)});
    const auto lines = found.trimmed().split('\n');
    // Output with several matches yields the last id; empty output yields 0.
    return lines.isEmpty() ? 0 : lines.last().trimmed().toULong();
}

VirtualDesktop::Placed VirtualDesktop::placement(unsigned long window) const {
    Placed placed;
    // The -1 rectangle marks a geometry that could not be read.
    placed.client = QRect(-1, -1, -1, -1);
    const auto id = static_cast<xcb_window_t>(window);
    auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, id), nullptr);
    // Translating the window's origin to the root gives its on-screen position without the window
    // manager's frame.
    auto* corner = xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, id, root(), 0, 0), nullptr);
    if (geometry && corner) placed.client = QRect(corner->dst_x, corner->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(corner);
    // left, right, top, bottom
    auto* extents = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, id, frameExtents_, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    // The property holds four 32-bit values (16 bytes) as left, right, top, bottom; QMargins takes
    // left, top, right, bottom, hence the order of indices.
    if (extents && extents->format == 32 && xcb_get_property_value_length(extents) == 16) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(extents));
        placed.frame = QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]), static_cast<int>(values[1]),
                                static_cast<int>(values[3]));
    }
    std::free(extents);
    return placed;
}

bool VirtualDesktop::clickIn(unsigned long window, QPoint at) const { return pressIn(window, at, 1); }

// The pointer goes to the point, presses, moves by wobble while held and releases; "--" stops
// negative offsets being read as options.
bool VirtualDesktop::clickIn(unsigned long window, QPoint at, QPoint wobble) const {
    if (!pressIn(window, at, 0)) return false;
    bool ok = false;
    run("xdotool", {"mousedown", "1", "mousemove_relative", "--sync", "--", QString::number(wobble.x()),
                    QString::number(wobble.y()), "mouseup", "1"},
        &ok);
    return ok;
}

// X buttons 4 and 5 are the wheel's up and down.
bool VirtualDesktop::wheelIn(unsigned long window, QPoint at, bool down) const { return pressIn(window, at, down ? 5 : 4); }

bool VirtualDesktop::pressIn(unsigned long window, QPoint at, int button) const {
    // xdotool's wait for the pointer to arrive never ends early where it is there already: a pointer on
    // the point is only pressed.
    const QPoint onScreen = placement(window).client.topLeft() + at;
    const QStringList press = button > 0 ? QStringList{"click", QString::number(button)} : QStringList{};
    // Button 0 means move only: with the pointer already on the point, that succeeds without
    // running xdotool.
    bool ok = pointer() == onScreen && press.isEmpty();
    if (pointer() == onScreen) {
        if (!press.isEmpty()) run("xdotool", press, &ok);
    } else {
        // The coordinates here are relative to the window, while onScreen above adds the window's
        // on-screen corner.
        run("xdotool",
            QStringList{"mousemove", "--sync", "--window", QString::number(window), QString::number(at.x()),
                        QString::number(at.y())} + press,
            &ok);
    }
    return ok;
}

QPoint VirtualDesktop::pointer() const {
    auto* reply = xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root()), nullptr);
    // (-1, -1) marks a failed query and never equals a point on the screen.
    const QPoint at = reply ? QPoint(reply->root_x, reply->root_y) : QPoint(-1, -1);
    std::free(reply);
    return at;
}

// The first screen's root, Xvfb being started with one screen.
unsigned long VirtualDesktop::root() const { return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root; }

QImage VirtualDesktop::grab(unsigned long window) const {
    // Window 0 grabs the whole screen.
    const auto id = static_cast<xcb_window_t>(window != 0 ? window : root());
    auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, id), nullptr);
    if (!geometry) return {};
    const int width = geometry->width, height = geometry->height;
    std::free(geometry);
    auto* image = xcb_get_image_reply(
        connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0, width, height, ~0u), nullptr);
    QImage picture;
    // A true-colour screen (Xvfb's depth 24) keeps each pixel in 32 bits, blue in the lowest byte, as
    // QImage's RGB32 does.
    if (image && xcb_get_image_data_length(image) == width * height * 4)
        picture = QImage(xcb_get_image_data(image), width, height, width * 4, QImage::Format_RGB32).copy();
    std::free(image);
    return picture;
}

}  // namespace vireloom::test
