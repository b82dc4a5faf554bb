#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace vireloom {

// Stand-in for the application's activation notices, read off the app's window: the window becoming
// active is "did become active"; the window hidden or minimised is "did enter background". Each
// notice fires once per change of state.
class ApplicationState : public QObject {
    Q_OBJECT
public:
    enum class State { inactive, active, background };

    explicit ApplicationState(QWidget* window, QObject* parent = nullptr);

    std::function<void()> didBecomeActive;
    std::function<void()> didEnterBackground;

    State state() const { return state_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void becomeActive();
    void enterBackground();

    QPointer<QWidget> window_;
    State state_ = State::inactive;
};

}  // namespace vireloom
