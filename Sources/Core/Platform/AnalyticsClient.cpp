/*
 * Keeps a process-wide event log. logEvent turns each event into one JSON line with jsonLine, adds
 * the event to an in-memory list under the mutex, and appends the line to analytics.jsonl in the
 * Logs folder. configure only sets a flag that isConfigured reads, and nothing here checks that
 * flag. clearEvents empties the list and leaves the file as it is.
 */
#include "AnalyticsClient.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "Io/AppPaths.h"
#include "Platform/SharedInstance.h"

namespace vireloom {

AnalyticsClient& AnalyticsClient::shared() {
    // The holder is created on the first call and never deleted, so no static destructor runs for
    // it at exit.
    static auto& client = *new SharedInstance<AnalyticsClient>();
    return *client;
}

void AnalyticsClient::configure() {
    std::lock_guard lock(mutex_);
    configured_ = true;
}

bool AnalyticsClient::isConfigured() const {
    std::lock_guard lock(mutex_);
    return configured_;
}

std::string AnalyticsClient::jsonLine(const AnalyticsEvent& event) {
    nlohmann::ordered_json line;
    line["name"] = event.name;
    if (event.params) {
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        for (const auto& param : *event.params) {
            const std::string& key = param.first;
            // std::visit writes each alternative with its own JSON type, so ("count", 3LL) becomes
            // "count":3 and a bool becomes true or false rather than text.
            std::visit([&](const auto& v) { params[key] = v; }, param.second);
        }
        line["parameters"] = params;
    }
    // The line is compact, with an indent of -1. Invalid UTF-8 in a name or text is replaced with
    // U+FFFD instead of throwing.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AnalyticsClient::logEvent(const std::string& name, const std::optional<AnalyticsParams>& params) {
    AnalyticsEvent event{name, params};
    // The line is built before the lock is taken. Only the list push and the file append are
    // serialized, so lines from several threads never interleave.
    std::string text = jsonLine(event);
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    // The file is opened in append mode for each event. If it can't be opened, the event still
    // stays in memory and nothing is reported.
    std::ofstream out(AppPaths::subfolder("Logs") / "analytics.jsonl", std::ios::app);
    if (out) out << text << '\n';
}

std::vector<AnalyticsEvent> AnalyticsClient::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

void AnalyticsClient::clearEvents() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

}  // namespace vireloom
