#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vireloom {

// The store's one rule for rows that share an id (added through an index that pointed at the wrong
// rows): they become one, the newest text at the place of the first. Fed the rows in stored order, it
// answers for each whether an earlier row had its id, and where that one is.
class NewestAtFirst {
public:
    // The place given to the first row of `id` when one came before; otherwise `place` becomes the
    // id's place and none is returned.
    std::optional<std::size_t> earlier(std::string_view id, std::size_t place) {
        auto [found, added] = places_.try_emplace(std::string(id), place);
        if (added) return std::nullopt;
        return found->second;
    }

private:
    std::unordered_map<std::string, std::size_t> places_;
};

}  // namespace vireloom
