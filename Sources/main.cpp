#include <QApplication>

#include "Platform/AppWindow.h"
#include "Platform/QtMainScheduler.h"
#include "Platform/UnixSignalQuit.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    vireloom::installQtSchedulers();
    vireloom::UnixSignalQuit signalQuit;

    vireloom::AppWindow window;
    window.show();
    return QApplication::exec();
}
