#include "StartRefusal.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

#include "Platform/Console.h"
#include "UnixSignalQuit.h"

namespace vireloom {

std::unique_ptr<QMessageBox> StartRefusal::window(const QString& words) {
    QString sentence = words;
    if (!sentence.isEmpty()) sentence[0] = sentence[0].toUpper();
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Vireloom"), sentence, QMessageBox::Ok);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return box;
}

namespace {
// A platform that shows no window: one would wait for ever for a close.
bool showsNoWindow(const QByteArray& platform) { return platform == "offscreen" || platform == "minimal"; }

// Whether the platform Qt would start on shows windows: the one -platform names, else QT_QPA_PLATFORM (a
// list, each name perhaps with options after a colon), else the build's own, the desktop's. The desktop's
// (xcb, wayland) only with a display to show them on: Qt would end the process without one.
bool platformShowsWindows(int argc, char** argv) {
    const bool x = qEnvironmentVariableIsSet("DISPLAY"), wayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) platforms = argv[i + 1];
    if (platforms.trimmed().isEmpty()) return x || wayland;
    for (const QByteArray& platform : platforms.split(';')) {
        const QByteArray name = platform.split(':').first().trimmed();
        if (name == "xcb" ? x : name.startsWith("wayland") ? wayland : !showsNoWindow(name)) return true;
    }
    return false;
}

// Shows the refusal's window and waits for its close.
void showWindow(const QString& words) {
    UnixSignalQuit signalQuit;
    auto box = StartRefusal::window(words);
    QObject::connect(box.get(), &QMessageBox::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    box->show();
    Console::log("===> Start refused in a window: " + box->text().toStdString());
    QApplication::exec();
}

void say(const QString& words) { std::fprintf(stderr, "vireloom: %s\n", words.toLocal8Bit().constData()); }
}  // namespace

int StartRefusal::refuseBeforeQt(const QString& words, int status, int& argc, char** argv) {
    say(words);
    if (!platformShowsWindows(argc, argv)) return status;
    QApplication app(argc, argv);
    if (!showsNoWindow(QApplication::platformName().toLatin1())) showWindow(words);
    return status;
}

int StartRefusal::refuse(const QString& words, int status) {
    say(words);
    if (!showsNoWindow(QApplication::platformName().toLatin1())) showWindow(words);
    return status;
}

}  // namespace vireloom
