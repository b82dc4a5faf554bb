#include "ContextMenuItem.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

namespace vireloom {

void showContextMenu(QWidget* owner, const QPoint& globalPos, const std::vector<ContextMenuItem>& items) {
    QMenu menu(owner);
    for (const auto& item : items) {
        auto action = item.action;
        // Titles are shown as written: an "&" is a character, not a shortcut marker.
        QString label = item.title;
        label.replace('&', "&&");
        QObject::connect(menu.addAction(label), &QAction::triggered, [action] {
            if (action) action();
        });
    }
    menu.exec(globalPos);
}

}  // namespace vireloom
