#include "ContextMenuItem.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

namespace vireloom {

void showContextMenu(QWidget* owner, const QPoint& globalPos, const std::vector<ContextMenuItem>& items) {
    // Shown without a nested event loop; it deletes itself once closed.
    auto* menu = new QMenu(owner);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& item : items) {
        auto action = item.action;
        QObject::connect(menu->addAction(item.title), &QAction::triggered, menu, [action] {
            if (action) action();
        });
    }
    menu->popup(globalPos);
}

}  // namespace vireloom
