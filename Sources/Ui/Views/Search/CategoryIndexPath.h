#pragma once

namespace vireloom {

// A tag's place in the category rows: section = row (0 to 2), item = position in the row.
struct CategoryIndexPath {
    int section = 0;
    int item = 0;
    bool operator==(const CategoryIndexPath&) const = default;
};

}  // namespace vireloom
