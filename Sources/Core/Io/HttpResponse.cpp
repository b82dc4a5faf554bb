/*
 * Reads a delivered HttpResponse: finds a header by name regardless of case, and decodes the body
 * through JsonText, giving the transfer's own failure first.
 */
#include "HttpResponse.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "HttpError.h"
#include "JsonText.h"

namespace vireloom {

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    auto lower = [](unsigned char c) { return std::tolower(c); };
    // The first match in arrival order wins; the lengths must match before characters are
    // compared.
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(), [&](char a, char b) { return lower(a) == lower(b); }))
            return value;
    }
    return std::nullopt;
}

std::optional<AppError> HttpResponse::parseJson(nlohmann::json& out) const {
    // A failed transfer reports its own error, not cannotDecode.
    if (error) return error;
    auto doc = JsonText::parse(body);
    if (doc.is_discarded()) return HttpError::cannotDecode();
    out = std::move(doc);
    return std::nullopt;
}

}  // namespace vireloom
