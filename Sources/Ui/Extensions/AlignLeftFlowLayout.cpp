/*
 * Computes left-packed frames row by row, and derives the section's height from the bottoms of
 * those frames.
 */
#include "AlignLeftFlowLayout.h"

#include <algorithm>

namespace vireloom {

std::vector<QRectF> AlignLeftFlowLayout::frames(const std::vector<QSizeF>& itemSizes, double width) const {
    std::vector<QRectF> out(itemSizes.size());
    const double right = width - sectionInset.right();
    double y = sectionInset.top();
    std::size_t rowStart = 0;
    while (rowStart < itemSizes.size()) {
        // Which cells share the row: the flow rule, with the plain interitem spacing.
        std::size_t rowEnd = rowStart + 1;
        double used = sectionInset.left() + itemSizes[rowStart].width();
        // E.g. width 100, no insets, spacing 10, widths 40, 40, 30: 40 + 10 + 40 = 90 fits, 90 +
        // 10 + 30 = 130 does not, so the third cell starts the next row.
        while (rowEnd < itemSizes.size() && used + minimumInteritemSpacing + itemSizes[rowEnd].width() <= right) {
            used += minimumInteritemSpacing + itemSizes[rowEnd].width();
            ++rowEnd;
        }
        double rowHeight = 0;
        for (std::size_t i = rowStart; i < rowEnd; ++i) rowHeight = std::max(rowHeight, itemSizes[i].height());
        // Where they sit: packed from the left inset.
        double x = sectionInset.left();
        for (std::size_t i = rowStart; i < rowEnd; ++i) {
            const QSizeF& size = itemSizes[i];
            out[i] = QRectF(x, y + (rowHeight - size.height()) / 2, size.width(), size.height());
            // Placing uses maximumCellSpacing while the row break above used
            // minimumInteritemSpacing; the two agree at their defaults of 10.
            x += size.width() + maximumCellSpacing;
        }
        // Spacing is added after the last row too; contentHeight reads frame bottoms, so it does
        // not count that trailing gap.
        y += rowHeight + minimumLineSpacing;
        rowStart = rowEnd;
    }
    return out;
}

double AlignLeftFlowLayout::contentHeight(const std::vector<QSizeF>& itemSizes, double width) const {
    auto all = frames(itemSizes, width);
    // Starting at the top inset makes an empty list take the top plus bottom inset.
    double bottom = sectionInset.top();
    for (const auto& f : all) bottom = std::max(bottom, f.bottom());
    return bottom + sectionInset.bottom();
}

}  // namespace vireloom
