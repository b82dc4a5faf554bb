#pragma once
#include <QString>
#include <functional>
#include <vector>

class QPoint;
class QWidget;

namespace vireloom {

// One entry of a long-press menu.
struct ContextMenuItem {
    QString title;
    std::function<void()> action;
};

// Shows `items` as a menu at `globalPos` (opened by a right click or a press and hold); the chosen
// item runs when it is picked, and the menu closes.
void showContextMenu(QWidget* owner, const QPoint& globalPos, const std::vector<ContextMenuItem>& items);

}  // namespace vireloom
