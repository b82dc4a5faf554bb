#include "StartRefusal.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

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

int StartRefusal::refuse(const QString& words, int status) {
    std::fprintf(stderr, "vireloom: %s\n", words.toLocal8Bit().constData());
    // A window nobody can see would wait for ever for a close.
    const QString platform = QApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return status;
    UnixSignalQuit signalQuit;
    auto box = window(words);
    QObject::connect(box.get(), &QMessageBox::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    box->show();
    Console::log("===> Start refused in a window: " + box->text().toStdString());
    QApplication::exec();
    return status;
}

}  // namespace vireloom
