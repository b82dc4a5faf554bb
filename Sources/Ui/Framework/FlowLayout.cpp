#include "FlowLayout.h"

#include <algorithm>
#include <limits>

namespace vireloom {

void FlowLayout::prepare(const Context& context) {
    context_ = context;
    reach_.clear();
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
    std::vector<int> line;  // the items of the line in hand, reused from line to line
    std::vector<QSizeF> sizes;
    while (i < n) {
        line.assign(1, i);
        sizes.assign(1, sizeOf(i));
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
    const bool horizontal = direction_ == ScrollDirection::horizontal;
    const int n = static_cast<int>(frames_.size());
    if (static_cast<int>(reach_.size()) != n) {
        reach_.assign(n, Reach{0, 0});
        double farthest = -std::numeric_limits<double>::infinity();
        for (int i = 0; i < n; ++i) {
            farthest = std::max(farthest, horizontal ? frames_[i].right() : frames_[i].bottom());
            reach_[i].end = farthest;
        }
        double nearest = std::numeric_limits<double>::infinity();
        for (int i = n - 1; i >= 0; --i) {
            nearest = std::min(nearest, horizontal ? frames_[i].left() : frames_[i].top());
            reach_[i].start = nearest;
        }
    }
    const double from = horizontal ? rect.left() : rect.top();
    const double to = horizontal ? rect.right() : rect.bottom();
    // Items before `first` end before the rect; items from `last` on start after it.
    const auto first = std::lower_bound(reach_.begin(), reach_.end(), from,
                                        [](const Reach& r, double v) { return r.end <= v; });
    const auto last = std::upper_bound(first, reach_.end(), to, [](double v, const Reach& r) { return v <= r.start; });
    std::vector<int> out;
    for (auto it = first; it != last; ++it) {
        const int i = static_cast<int>(it - reach_.begin());
        if (frames_[i].intersects(rect)) out.push_back(i);
    }
    return out;
}

}  // namespace vireloom
