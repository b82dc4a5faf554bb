/*
 * Places category tags in left-aligned rows for the collection view. setRows stores each row's tag
 * widths and invalidates the layout. prepare then turns those widths into one frame per item,
 * numbered row by row, along with the content size.
 */
#include "CategoryRowsLayout.h"

#include <algorithm>

namespace vireloom {

void CategoryRowsLayout::setRows(std::vector<std::vector<double>> widths) {
    rows_ = std::move(widths);
    invalidate();
}

void CategoryRowsLayout::prepare(const Context& context) {
    (void)context;
    // The frames are rebuilt from scratch on every prepare.
    frames_.clear();
    double widest = 0;
    double y = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (r > 0) y += rowGap;
        double x = 0;
        for (double w : rows_[r]) {
            // Spacing goes only between tags: widths 80 and 100 start at 0 and 90, and the row
            // ends at 190.
            if (x > 0) x += cellSpacing;
            frames_.emplace_back(x, y, w, rowHeight);
            x += w;
        }
        widest = std::max(widest, x);
        y += rowHeight;
    }
    // The width is the widest row's, and three rows give a height of 3·50 + 2·10 = 170.
    contentSize_ = QSizeF(widest, y);
}

QRectF CategoryRowsLayout::frameForItem(int index) const {
    // An index outside the frames yields an empty rectangle.
    if (index < 0 || index >= static_cast<int>(frames_.size())) return {};
    return frames_[index];
}

// This is a linear scan in item order, so the returned indices come out ascending.
std::vector<int> CategoryRowsLayout::itemsInRect(const QRectF& rect) const {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(frames_.size()); ++i)
        if (frames_[i].intersects(rect)) out.push_back(i);
    return out;
}

}  // namespace vireloom
