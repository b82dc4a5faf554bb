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
// list, each name perhaps with options after a colon), else the build's own (xcb or wayland), which does.
bool platformShowsWindows(int argc, char** argv) {
    QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) platforms = argv[i + 1];
    if (platforms.trimmed().isEmpty()) return true;
    for (const QByteArray& platform : platforms.split(';'))
        if (!showsNoWindow(platform.split(':').first().trimmed())) return true;
    return false;
}
}  // namespace

int StartRefusal::refuseBeforeQt(const QString& words, int status, int& argc, char** argv) {
    if (!platformShowsWindows(argc, argv)) {
        std::fprintf(stderr, "vireloom: %s\n", words.toLocal8Bit().constData());
        return status;
    }
    QApplication app(argc, argv);
    return refuse(words, status);
}

int StartRefusal::refuse(const QString& words, int status) {
    std::fprintf(stderr, "vireloom: %s\n", words.toLocal8Bit().constData());
    if (showsNoWindow(QApplication::platformName().toLatin1())) return status;
    UnixSignalQuit signalQuit;
    auto box = window(words);
    QObject::connect(box.get(), &QMessageBox::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    box->show();
    Console::log("===> Start refused in a window: " + box->text().toStdString());
    QApplication::exec();
    return status;
}

}  // namespace vireloom
