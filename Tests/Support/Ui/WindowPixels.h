#pragma once
#include <QColor>
#include <QImage>

namespace vireloom {
class Window;
}  // namespace vireloom

namespace vireloom::test {

// What the window shows, in device pixels, once it has painted what waits (as at the window system's next
// frame): its backing store's pixels.
QImage shownPixels(Window& window);
// `picture` under a fill of `colour`, as the window blends a dim over what lies below it.
QImage under(QImage picture, const QColor& colour);
// The first of the rows from `from` to `rows` in which the two pictures differ by more than 2 in a channel;
// 0 when their sizes differ, -1 when no row does.
int firstRowApart(const QImage& a, const QImage& b, int rows, int from = 0);

}  // namespace vireloom::test
