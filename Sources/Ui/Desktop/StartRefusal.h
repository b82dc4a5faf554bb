#pragma once
#include <QString>
#include <memory>

class QMessageBox;

namespace vireloom {

// A start that does not run says why where the person looks: on the console, and in a small window of its
// own, since a start from a desktop launcher has no console to read. The window shows the same words and an
// OK; the start ends once it is closed (its OK, its close, or a SIGTERM or SIGINT, as at logout). Where no
// window can be seen (the offscreen or minimal platform: a script, ssh, a machine without a display) the
// console is all there is, and the start ends at once. It writes nothing: neither the window nor the wait
// for it touches the data folder.
class StartRefusal {
public:
    // Says `words` (a sentence that starts in lower case, as the console's lines do) on the error output and
    // in the window, and waits for the window's close where one can be seen; returns `status`, the start's
    // exit status.
    static int refuse(const QString& words, int status);
    // The same for a start that has not made its QApplication yet (`argc` and `argv` are main's). Qt is
    // started only where the platform it would start on shows windows (the desktop's with a display to
    // show them on): it makes its runtime folder in the temporary folder when XDG_RUNTIME_DIR is not set,
    // so where no window can be seen the start writes nothing anywhere.
    static int refuseBeforeQt(const QString& words, int status, int& argc, char** argv);

    // The window, not shown yet.
    static std::unique_ptr<QMessageBox> window(const QString& words);
};

}  // namespace vireloom
