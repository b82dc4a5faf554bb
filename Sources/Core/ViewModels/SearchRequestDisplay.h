#pragma once

namespace vireloom {

// What the search request flow changes on its screen.
class SearchRequestDisplay {
public:
    virtual ~SearchRequestDisplay() = default;
    // The screen's full loading state of a search.
    virtual void setSearchLoading(bool on) = 0;
    // The grid footer's spinner (its isLoading and a grid reload).
    virtual void setLoadMoreLoading(bool on) = 0;
    // Shows the error popup with the last recorded API error.
    virtual void showErrorPopup() = 0;
};

}  // namespace vireloom
