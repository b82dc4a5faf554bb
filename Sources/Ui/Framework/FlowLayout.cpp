/*
 * Lays items out in lines across the scroll direction and lines one after another along it,
 * working in (across, along) and turning those into frames only at the end. Prepare either fills
 * every frame, for items with their own sizes, or records a grid of equal items whose frames
 * frameForItem works out from the index. Frames() writes the grid's frames out so a subclass can
 * move them; from then until the next prepare, every query reads the stored frames. ItemsInRect
 * answers the grid from line arithmetic and the stored frames from the reach_ table, which is
 * rebuilt lazily after each prepare or frames() call.
 */
#include "FlowLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vireloom {

void FlowLayout::prepare(const Context& context) {
    context_ = context;
    // Cleared so the next search rebuilds it for the new frames; grid_ is reset so a layout whose
    // frames were written out becomes a grid again.
    reach_.clear();
    grid_ = Grid{};
    const bool horizontal = direction_ == ScrollDirection::horizontal;
    // Work in (across, along): across is the direction lines fill, along the scroll direction.
    const QMarginsF ci = context.contentInset, si = sectionInset_;
    const double boundsAcross = horizontal ? context.boundsSize.height() - ci.top() - ci.bottom()
                                           : context.boundsSize.width() - ci.left() - ci.right();
    const double insetStart = horizontal ? si.top() : si.left();
    const double insetEnd = horizontal ? si.bottom() : si.right();
    // Clamped at zero, so insets wider than the bounds leave no room rather than a negative one.
    const double room = std::max(0.0, boundsAcross - insetStart - insetEnd);
    auto sizeOf = [&](int i) {
        // The provider is offered the room across, with zero along; the answer is swapped into
        // (across, along) for horizontal flow.
        QSizeF s = sizeProvider_ ? sizeProvider_(i, horizontal ? QSizeF(0, room) : QSizeF(room, 0)) : itemSize_;
        return horizontal ? QSizeF(s.height(), s.width()) : s;  // (across, along)
    };
    double along = horizontal ? si.left() : si.top();
    const int n = std::max(0, context.itemCount);
    if (!sizeProvider_) {
        frames_.clear();
        const QSizeF s = sizeOf(0);
        grid_.on = true;
        grid_.room = room;
        grid_.insetStart = insetStart;
        grid_.alongStart = along;
        grid_.size = s;
        grid_.pitch = s.height() + lineSpacing_;
        // The same sums as a line of the general flow below, so the lines break where they would.
        int perLine = 1;
        // A width plus spacing that is not positive never fills a line, so every item shares one
        // line; at least one, because later code divides by perLine.
        if (itemSpacing_ + s.width() <= 0) {
            perLine = std::max(1, n);
        } else {
            // For example, room 300, width 90, spacing 10: the sums are 90, 190 and 290 for three
            // items; a fourth would need 390, so perLine is 3.
            for (double used = s.width(); perLine < n && used + itemSpacing_ + s.width() <= room + 1e-6; ++perLine)
                used += itemSpacing_ + s.width();
        }
        grid_.perLine = perLine;
        // Rounded up: 7 items at 3 a line give 3 lines, and the last line holds 7 - 2 * 3 = 1
        // item.
        const int lines = (n + perLine - 1) / perLine;
        if (lines > 0) {
            grid_.full = gridColumns(std::min(perLine, n));
            // When the last line is full, its columns are the same as a full line's.
            grid_.last = gridColumns(n - (lines - 1) * perLine);
            along += lines * s.height() + (lines - 1) * lineSpacing_;
        }
    }
    // Items of their own sizes: every frame, line by line (a grid has none to fill).
    if (sizeProvider_) frames_.assign(n, QRectF());
    // Starts at n when there is a grid, so the loop below runs only for items with their own
    // sizes.
    int i = sizeProvider_ ? 0 : n;
    bool firstLine = true;
    std::vector<int> line;  // the items of the line in hand, reused from line to line
    std::vector<QSizeF> sizes;
    while (i < n) {
        line.assign(1, i);
        sizes.assign(1, sizeOf(i));
        double used = sizes.back().width();
        for (int j = i + 1; j < n; ++j) {
            QSizeF s = sizeOf(j);
            // The 1e-6 slack stops rounding from pushing an exactly fitting item onto the next
            // line; a line's first item is taken even when it is wider than the room.
            if (used + itemSpacing_ + s.width() > room + 1e-6) break;
            used += itemSpacing_ + s.width();
            line.push_back(j);
            sizes.push_back(s);
        }
        if (!firstLine) along += lineSpacing_;
        firstLine = false;
        double lineAlong = 0;
        for (auto& s : sizes) lineAlong = std::max(lineAlong, s.height());
        // Leftover room is shared between the gaps: widths 90, 90, 90 in room 300 give 10 + 10 / 2
        // = 15.
        const double gap = line.size() > 1 ? itemSpacing_ + (room - used) / (line.size() - 1) : 0;
        // A lone item wider than the room starts before insetStart.
        double across = insetStart + (line.size() == 1 ? (room - sizes[0].width()) / 2 : 0);
        for (std::size_t k = 0; k < line.size(); ++k) {
            const QSizeF s = sizes[k];
            // Each item is centred along within the line's tallest item.
            const double a = along + (lineAlong - s.height()) / 2;
            frames_[line[k]] = horizontal ? QRectF(a, across, s.height(), s.width()) : QRectF(across, a, s.width(), s.height());
            across += s.width() + gap;
        }
        along += lineAlong;
        i += static_cast<int>(line.size());
    }
    along += horizontal ? si.right() : si.bottom();
    // The footer spans the whole bounds across, section insets ignored, and the content is exactly
    // that wide.
    const double acrossTotal = std::max(0.0, boundsAcross);
    footerFrame_ = QRectF();
    const double footerAlong = horizontal ? footerSize_.width() : footerSize_.height();
    if (footerAlong > 0) {
        footerFrame_ = horizontal ? QRectF(along, 0, footerAlong, acrossTotal) : QRectF(0, along, acrossTotal, footerAlong);
        along += footerAlong;
    }
    contentSize_ = horizontal ? QSizeF(along, acrossTotal) : QSizeF(acrossTotal, along);
}

QRectF FlowLayout::place(double across, double along, QSizeF s) const {
    return direction_ == ScrollDirection::horizontal ? QRectF(along, across, s.height(), s.width())
                                                     : QRectF(across, along, s.width(), s.height());
}

// Room 300, width 90, spacing 10, count 3 give columns at insetStart + 0, 105 and 210; count 1
// gives insetStart + 105.
std::vector<double> FlowLayout::gridColumns(int count) const {
    // As the general flow spreads a line: to both ends, or a lone item centred.
    const double w = grid_.size.width();
    double used = w;
    for (int k = 1; k < count; ++k) used += itemSpacing_ + w;
    const double gap = count > 1 ? itemSpacing_ + (grid_.room - used) / (count - 1) : 0;
    double across = grid_.insetStart + (count == 1 ? (grid_.room - w) / 2 : 0);
    std::vector<double> columns(std::max(0, count));
    for (double& c : columns) {
        c = across;
        across += w + gap;
    }
    return columns;
}

std::vector<QRectF>& FlowLayout::frames() {
    reach_.clear();
    if (grid_.on) {
        const int n = std::max(0, context_.itemCount);
        frames_.resize(n);
        for (int i = 0; i < n; ++i) frames_[i] = frameForItem(i);
        // With the grid off, frameForItem and itemsInRect read frames_, so a subclass's moves are
        // seen; the next prepare turns the grid on again.
        grid_.on = false;
    }
    return frames_;
}

QRectF FlowLayout::frameForItem(int index) const {
    if (grid_.on) {
        const int n = std::max(0, context_.itemCount);
        if (index < 0 || index >= n) return {};
        const int line = index / grid_.perLine;
        // The line holding item n - 1 takes the columns of the last line, which may hold fewer
        // items.
        const bool last = line == (n - 1) / grid_.perLine;
        const double across = (last ? grid_.last : grid_.full)[index % grid_.perLine];
        return place(across, grid_.alongStart + line * grid_.pitch, grid_.size);
    }
    if (index < 0 || index >= static_cast<int>(frames_.size())) return {};
    return frames_[index];
}

std::vector<int> FlowLayout::itemsInRect(const QRectF& rect) const {
    const bool horizontal = direction_ == ScrollDirection::horizontal;
    if (grid_.on) {
        // The lines that may meet the rect, a line of slack on each side; then each item's own test.
        const int n = std::max(0, context_.itemCount);
        const int lines = (n + grid_.perLine - 1) / grid_.perLine;
        double first = 0, last = lines - 1;
        if (grid_.pitch > 0) {
            const double from = horizontal ? rect.left() : rect.top();
            const double to = horizontal ? rect.right() : rect.bottom();
            first = std::max(first, std::floor((from - grid_.alongStart) / grid_.pitch) - 1);
            last = std::min(last, std::floor((to - grid_.alongStart) / grid_.pitch) + 1);
        }
        std::vector<int> out;
        for (int line = static_cast<int>(first); line <= last; ++line) {
            for (int i = line * grid_.perLine, end = std::min(n, i + grid_.perLine); i < end; ++i)
                if (frameForItem(i).intersects(rect)) out.push_back(i);
        }
        return out;
    }
    const int n = static_cast<int>(frames_.size());
    if (static_cast<int>(reach_.size()) != n) {
        // Prefix maximum of the ends and suffix minimum of the starts: both never decrease with
        // the index, whatever order the frames are in.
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
    // Stops at the first item whose nearest start from there on is at or past the rect's far edge;
    // an item only touching the rect is dropped by the intersects test below.
    const auto last = std::upper_bound(first, reach_.end(), to, [](double v, const Reach& r) { return v <= r.start; });
    std::vector<int> out;
    for (auto it = first; it != last; ++it) {
        const int i = static_cast<int>(it - reach_.begin());
        if (frames_[i].intersects(rect)) out.push_back(i);
    }
    return out;
}

}  // namespace vireloom
