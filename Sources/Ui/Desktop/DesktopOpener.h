#pragma once
#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

namespace vireloom {

// The one way the app hands a link to the desktop (browser, mail program). Only http, https and
// mailto links leave the app: a file: or custom-scheme link could start a local program.
class DesktopOpener {
public:
    // Opens `url` when its scheme is allowed; false when refused or the desktop could not open it.
    static bool open(const QUrl& url);
    static bool isAllowed(const QUrl& url);
    // Whether the desktop has a program for links of `scheme` (asked once per scheme).
    static bool hasHandlerFor(const QString& scheme);

    // Tests: while alive, allowed links are recorded here instead of reaching the desktop, and
    // `open` returns `answer`.
    class Recorder {
    public:
        explicit Recorder(bool answer = true);
        ~Recorder();
        Recorder(const Recorder&) = delete;
        Recorder& operator=(const Recorder&) = delete;
        std::vector<QUrl> urls;
        bool answer;
    };
};

}  // namespace vireloom
