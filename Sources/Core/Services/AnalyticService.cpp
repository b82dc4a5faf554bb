/*
 * Maps the Event enum to raw names through one table. Logs events to AnalyticsClient::shared() and
 * the console, bounding string parameters first and printing them as a bracketed dictionary.
 */
#include "AnalyticService.h"

#include <array>
#include <cmath>
#include <sstream>

#include "Platform/Console.h"
#include "Platform/TextBounds.h"

namespace vireloom {

namespace {
// Each Event needs one entry here and the array size must match; an event missing from the table
// gets an empty raw name.
constexpr std::array<std::pair<AnalyticService::Event, const char*>, 8> kEvents{{
    {AnalyticService::Event::mv_first_open, "mv_first_open"},
    {AnalyticService::Event::api_request, "api_request"},
    {AnalyticService::Event::api_success, "api_success"},
    {AnalyticService::Event::api_time, "api_time"},
    {AnalyticService::Event::api_error, "api_error"},
    {AnalyticService::Event::api_request_text2speech, "api_request_text2speech"},
    {AnalyticService::Event::select_category, "select_category"},
    {AnalyticService::Event::select_collection, "select_collection"},
}};

// The dictionary as it prints in the log: ["key": "text", "type": 401].
std::string printed(const AnalyticsParams& params) {
    // Bools print as true/false, strings in quotes and other values through operator<<. For
    // example, key "x" and n 3 give ["key": "x", "n": 3].
    if (params.empty()) return "[:]";
    std::ostringstream out;
    out << '[';
    for (size_t i = 0; i < params.size(); ++i) {
        if (i) out << ", ";
        out << '"' << params[i].first << "\": ";
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string>) out << '"' << v << '"';
                else if constexpr (std::is_same_v<V, bool>) out << (v ? "true" : "false");
                else out << v;
            },
            params[i].second);
    }
    out << ']';
    return out.str();
}
}  // namespace

std::string AnalyticService::rawValue(Event event) {
    for (auto& [e, name] : kEvents)
        if (e == event) return name;
    // Unknown events give an empty string. Likewise, eventFromRawValue gives nullopt for unknown
    // names.
    return {};
}

std::optional<AnalyticService::Event> AnalyticService::eventFromRawValue(const std::string& raw) {
    for (auto& [e, name] : kEvents)
        if (raw == name) return e;
    return std::nullopt;
}

void AnalyticService::logEvent(const std::string& name, const AnalyticsParams& given) {
    // Texts often carry a server's words: each value keeps its first 2 KB.
    AnalyticsParams params = given;
    for (auto& [key, value] : params)
        if (auto* text = std::get_if<std::string>(&value)) *text = boundedText(*text, kLoggedTextLimit);
    AnalyticsClient::shared().logEvent(name, params);
    Console::log("EVENT TRACKING: ====> EVEN: " + name + " ====> PARAM: " + printed(params));
}

void AnalyticService::logEvent(Event event) {
    // Events without parameters send nullopt and log no PARAM part.
    AnalyticsClient::shared().logEvent(rawValue(event), std::nullopt);
    Console::log("EVENT TRACKING: ====> EVEN: " + rawValue(event));
}

}  // namespace vireloom
