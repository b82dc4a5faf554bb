#include <QApplication>

#include "Platform/Window.h"
#include "Platform/QtMainScheduler.h"
#include "Platform/UnixSignalQuit.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    vireloom::installQtSchedulers();
    vireloom::UnixSignalQuit signalQuit;

    vireloom::Window window;
    window.makeKeyAndVisible();
    return QApplication::exec();
}
