#pragma once

namespace vireloom {

// Told when the search screen closes (Home resets the shared results then).
class SearchMainDelegate {
public:
    virtual ~SearchMainDelegate() = default;
    virtual void searchMainDidClose() = 0;
};

}  // namespace vireloom
