/*
 * Builds the alert's widgets once, when its view loads, and handles taps on them. The root is
 * dimmed and holds a white card, 270 wide and centred by constraints, with the title, the message
 * and one button for each action. Buttons carry a "role" property that the style sheet's selectors
 * read to colour and weight them. A tap goes through performAction, which accepts only the first
 * valid index, then dismisses the alert and gives the action's handler to dismiss as its
 * completion. Actions added after viewDidLoad get no button.
 */
#include "AlertController.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Framework/Anchors.h"

namespace vireloom {

std::shared_ptr<AlertController> AlertController::make(const QString& title, const QString& message) {
    return std::make_shared<AlertController>(title, message);
}

AlertController::AlertController(QString title, QString message)
    : alertTitle_(std::move(title)), message_(std::move(message)) {
    // The custom style is what lets the dim show the presenting screen beneath, per the header's
    // note.
    setModalPresentationStyle(ModalPresentationStyle::custom);
    setModalTransitionStyle(ModalTransitionStyle::crossDissolve);
}

void AlertController::viewDidLoad() {
    QWidget* root = view();
    root->setObjectName("alert");
    root->setStyleSheet(
        "QWidget#alert { background: rgba(0,0,0,102); }"
        "QWidget#alertCard { background: white; border-radius: 14px; }"
        "QLabel { color: black; }"
        "QPushButton { border: none; border-top: 1px solid #d0d0d5; padding: 11px; font-size: 17px; color: #007aff; }"
        "QPushButton[role=\"cancel\"] { font-weight: bold; }"
        "QPushButton[role=\"destructive\"] { color: #ff3b30; }");
    // Plain QWidgets paint style-sheet backgrounds and rounded corners only with this attribute,
    // so the dim and the card need it.
    root->setAttribute(Qt::WA_StyledBackground);
    auto* card = new QWidget(root);
    card->setObjectName("alertCard");
    card->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 19, 0, 0);
    column->setSpacing(4);
    auto addLabel = [&](const QString& text, int px, bool bold) {
        // An empty title or message adds no label, so it leaves no blank row.
        if (text.isEmpty()) return;
        auto* label = new QLabel(card);
        // Plain text, so markup in a title or message is shown as written.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        QFont f = label->font();
        f.setPixelSize(px);
        f.setBold(bold);
        label->setFont(f);
        label->setContentsMargins(16, 0, 16, 0);
        column->addWidget(label);
    };
    addLabel(alertTitle_, 17, true);
    addLabel(message_, 13, false);
    column->addSpacing(15);
    auto* row = new QWidget(card);
    // Exactly two actions sit side by side; zero, one, three or more are stacked.
    QBoxLayout* rowLayout = actions_.size() == 2 ? static_cast<QBoxLayout*>(new QHBoxLayout(row)) : new QVBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        auto* b = new QPushButton(actions_[i].title, row);
        b->setProperty("role", actions_[i].style == ActionStyle::cancel        ? "cancel"
                               : actions_[i].style == ActionStyle::destructive ? "destructive"
                                                                               : "normal");
        b->setCursor(Qt::PointingHandCursor);
        // The lambda captures the action's index, so performAction looks the action up at tap
        // time.
        connect(b, &QPushButton::clicked, this, [this, i] { performAction(static_cast<int>(i)); });
        rowLayout->addWidget(b);
        buttons_.push_back(b);
    }
    column->addWidget(row);
    // The card is already a child of root, which Anchors needs; its height comes from its layout.
    Anchors(card).width(270);
    Anchors(card).center(root);
}

void AlertController::performAction(int index) {
    // After the first accepted tap, later taps or test calls do nothing, as does an index outside
    // actions_.
    if (acted_ || index < 0 || index >= static_cast<int>(actions_.size())) return;
    acted_ = true;
    // The handler is taken out of actions_ and captured, so the completion runs it after the
    // dismissal.
    auto handler = actions_[index].handler;
    dismiss(true, [handler] {
        if (handler) handler();
    });
}

}  // namespace vireloom
