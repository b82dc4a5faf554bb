#pragma once
#include <QObject>

class QSocketNotifier;

namespace vireloom {

// Turns SIGTERM and SIGINT into a clean quit of the Qt event loop (a self-pipe, since a signal
// handler may only write a byte).
class UnixSignalQuit : public QObject {
    Q_OBJECT
public:
    explicit UnixSignalQuit(QObject* parent = nullptr);

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vireloom
