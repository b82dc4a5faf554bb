/*
 * Splits category tags into three rows of similar width. Every tag starts in the last row, and
 * each pass moves a front tag up one row while the row above is narrower. The content width is
 * then the widest row plus a margin on each side.
 */
#include "CategoryRows.h"

#include <algorithm>

namespace vireloom {

double CategoryRows::rowWidth(const std::vector<CategoryModel>& row, const Measure& measure) {
    // Starting at -10 cancels the gap counted after the last tag: titles 20 and 30 wide give -10 +
    // 81 + 91 = 162.
    double width = -10;
    for (const auto& category : row) width += measure(category.title) + 51 + 10;
    return width;
}

CategoryRows::Rows CategoryRows::balanceCategoryRows(const std::vector<CategoryModel>& list, const Measure& measure) {
    Rows rows;
    if (list.empty()) return rows;
    rows[2] = list;
    // One pass per tag bounds the work, and each pass moves at most one tag into row 1 and at most
    // one into row 0.
    for (std::size_t pass = 0; pass < list.size(); ++pass) {
        // An empty row 2 measures -10, never more than row 1, so front() is only reached while row
        // 2 holds a tag.
        if (!(rowWidth(rows[1], measure) < rowWidth(rows[2], measure))) continue;
        rows[1].push_back(rows[2].front());
        rows[2].erase(rows[2].begin());
        if (rowWidth(rows[0], measure) < rowWidth(rows[1], measure)) {
            rows[0].push_back(rows[1].front());
            rows[1].erase(rows[1].begin());
        }
    }
    return rows;
}

double CategoryRows::categoryContentWidth(const Rows& rows, double margin, const Measure& measure) {
    double widest = 0;
    for (const auto& row : rows) widest = std::max(widest, rowWidth(row, measure));
    return widest + 2 * margin;
}

}  // namespace vireloom
