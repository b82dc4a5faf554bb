/*
 * Places equal items in one horizontally centred column using arithmetic alone, so a huge item
 * count needs no per-item storage; prepare stores the context the other methods read.
 */
#include "CoverStripLayout.h"

#include <algorithm>
#include <cmath>

namespace vireloom {

QRectF CoverStripLayout::frameForItem(int index) const {
    const double x = (context_.boundsSize.width() - itemSize_.width()) / 2;
    // Items 150 tall with spacing 10 have a pitch of 160, so item 3 starts at y 480.
    return QRectF(x, index * (itemSize_.height() + spacing_), itemSize_.width(), itemSize_.height());
}

QSizeF CoverStripLayout::contentSize() const {
    const double pitch = itemSize_.height() + spacing_;
    // No spacing follows the last item; zero items give a height of 0.
    return QSizeF(context_.boundsSize.width(), std::max(0.0, context_.itemCount * pitch - spacing_));
}

std::vector<int> CoverStripLayout::itemsInRect(const QRectF& rect) const {
    std::vector<int> items;
    if (context_.itemCount <= 0) return items;
    const double pitch = itemSize_.height() + spacing_;
    const double first = std::max(0.0, std::floor(rect.top() / pitch));
    const double last = std::min(double(context_.itemCount - 1), std::floor(rect.bottom() / pitch));
    // Floor division can pick items that lie only in the gap next to the rect, so each candidate
    // is checked. Example: top 475, bottom 700 and pitch 160 test items 2 to 4 and keep 3 and 4.
    for (double i = first; i <= last; ++i) {
        const int index = static_cast<int>(i);
        if (frameForItem(index).intersects(rect)) items.push_back(index);
    }
    return items;
}

}  // namespace vireloom
