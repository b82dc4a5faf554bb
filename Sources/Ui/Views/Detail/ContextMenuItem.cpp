#include "ContextMenuItem.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

namespace vireloom {

void showContextMenu(QWidget* owner, const QPoint& globalPos, const std::vector<ContextMenuItem>& items) {
    QMenu menu(owner);
    for (const auto& item : items) {
        auto action = item.action;
        QObject::connect(menu.addAction(item.title), &QAction::triggered, [action] {
            if (action) action();
        });
    }
    menu.exec(globalPos);
}

}  // namespace vireloom
