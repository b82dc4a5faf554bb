#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "Framework/ViewController.h"

class QPushButton;

namespace vireloom {

// A simple alert: a title, a message and buttons on a card over a dim. It presents itself
// transparently with a cross-dissolve; a button closes it and then runs its handler.
class AlertController : public ViewController {
    Q_OBJECT
public:
    enum class ActionStyle { normal, cancel, destructive };
    struct Action {
        QString title;
        ActionStyle style = ActionStyle::normal;
        std::function<void()> handler;
    };

    static std::shared_ptr<AlertController> make(const QString& title, const QString& message);
    AlertController(QString title, QString message);

    // Add actions before presenting.
    void addAction(Action action) { actions_.push_back(std::move(action)); }
    const std::vector<Action>& actions() const { return actions_; }
    QString alertTitle() const { return alertTitle_; }
    QString message() const { return message_; }
    // What a tap on button `index` does (tests call it too).
    void performAction(int index);
    std::vector<QPushButton*> buttons() const { return buttons_; }

protected:
    void viewDidLoad() override;

private:
    QString alertTitle_;
    QString message_;
    std::vector<Action> actions_;
    std::vector<QPushButton*> buttons_;
    bool acted_ = false;
};

}  // namespace vireloom
