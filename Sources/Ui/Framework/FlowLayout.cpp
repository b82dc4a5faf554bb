#include "FlowLayout.h"

#include <algorithm>

namespace vireloom {

void FlowLayout::prepare(const Context& context) {
    context_ = context;
    frames_.assign(std::max(0, context.itemCount), QRectF());
    const bool horizontal = direction_ == ScrollDirection::horizontal;
    // Work in (across, along): across is the direction lines fill, along the scroll direction.
    const QMarginsF ci = context.contentInset, si = sectionInset_;
    const double boundsAcross = horizontal ? context.boundsSize.height() - ci.top() - ci.bottom()
                                           : context.boundsSize.width() - ci.left() - ci.right();
    const double insetStart = horizontal ? si.top() : si.left();
    const double insetEnd = horizontal ? si.bottom() : si.right();
    const double room = std::max(0.0, boundsAcross - insetStart - insetEnd);
    auto sizeOf = [&](int i) {
        QSizeF s = sizeProvider_ ? sizeProvider_(i, horizontal ? QSizeF(0, room) : QSizeF(room, 0)) : itemSize_;
        return horizontal ? QSizeF(s.height(), s.width()) : s;  // (across, along)
    };
    double along = horizontal ? si.left() : si.top();
    int i = 0;
    const int n = context.itemCount;
    bool firstLine = true;
    while (i < n) {
        std::vector<int> line{i};
        std::vector<QSizeF> sizes{sizeOf(i)};
        double used = sizes.back().width();
        for (int j = i + 1; j < n; ++j) {
            QSizeF s = sizeOf(j);
            if (used + itemSpacing_ + s.width() > room + 1e-6) break;
            used += itemSpacing_ + s.width();
            line.push_back(j);
            sizes.push_back(s);
        }
        if (!firstLine) along += lineSpacing_;
        firstLine = false;
        double lineAlong = 0;
        for (auto& s : sizes) lineAlong = std::max(lineAlong, s.height());
        const double gap = line.size() > 1 ? itemSpacing_ + (room - used) / (line.size() - 1) : 0;
        double across = insetStart + (line.size() == 1 ? (room - sizes[0].width()) / 2 : 0);
        for (std::size_t k = 0; k < line.size(); ++k) {
            const QSizeF s = sizes[k];
            const double a = along + (lineAlong - s.height()) / 2;
            frames_[line[k]] = horizontal ? QRectF(a, across, s.height(), s.width()) : QRectF(across, a, s.width(), s.height());
            across += s.width() + gap;
        }
        along += lineAlong;
        i += static_cast<int>(line.size());
    }
    along += horizontal ? si.right() : si.bottom();
    const double acrossTotal = std::max(0.0, boundsAcross);
    footerFrame_ = QRectF();
    const double footerAlong = horizontal ? footerSize_.width() : footerSize_.height();
    if (footerAlong > 0) {
        footerFrame_ = horizontal ? QRectF(along, 0, footerAlong, acrossTotal) : QRectF(0, along, acrossTotal, footerAlong);
        along += footerAlong;
    }
    contentSize_ = horizontal ? QSizeF(along, acrossTotal) : QSizeF(acrossTotal, along);
}

QRectF FlowLayout::frameForItem(int index) const {
    if (index < 0 || index >= static_cast<int>(frames_.size())) return {};
    return frames_[index];
}

std::vector<int> FlowLayout::itemsInRect(const QRectF& rect) const {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(frames_.size()); ++i)
        if (frames_[i].intersects(rect)) out.push_back(i);
    return out;
}

}  // namespace vireloom
