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

// Shows `items` as a menu at `globalPos` (the desktop's long press is the right click); the chosen
// item runs after the menu closed.
void showContextMenu(QWidget* owner, const QPoint& globalPos, const std::vector<ContextMenuItem>& items);

}  // namespace vireloom
