#pragma once
#include <QApplication>

namespace vireloom::test {

// The UI test program's application: it reports each event the main thread delivers to the
// MainThreadWatch alive, if any.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;

private:
    int depth_ = 0;
};

}  // namespace vireloom::test
