#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Models/CategoryModel.h"

namespace vireloom {

// The three sideways rows of the search screen's category tags, balanced by measured width.
// `measure` gives a title's text width; a tag measures that plus 51, a row the sum of its tags
// plus 10 per gap (an empty row measures -10).
class CategoryRows {
public:
    using Measure = std::function<double(const std::string& title)>;
    using Rows = std::array<std::vector<CategoryModel>, 3>;

    static double rowWidth(const std::vector<CategoryModel>& row, const Measure& measure);
    // Tags move forward only, from the front of a row to the end of the row above, so the list's
    // order survives read row by row; ties never move a tag.
    static Rows balanceCategoryRows(const std::vector<CategoryModel>& list, const Measure& measure);
    // The widest row (at least 0) plus a margin on each side.
    static double categoryContentWidth(const Rows& rows, double margin, const Measure& measure);
};

}  // namespace vireloom
