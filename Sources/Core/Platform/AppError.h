#pragma once
#include <string>

namespace vireloom {

// A failure carried as a value across layers: the platform-style triple of domain, code and text.
struct AppError {
    std::string domain;
    int code = 0;
    std::string description;  // empty: the error has no text of its own

    // The text a person sees: the own description, else the platform's generic sentence.
    std::string localizedDescription() const {
        if (!description.empty()) return description;
        return "The operation couldn\u2019t be completed. (" + domain + " error " + std::to_string(code) + ".)";
    }
    bool operator==(const AppError&) const = default;
};

}  // namespace vireloom
