#pragma once
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vireloom {

// A parameter value: text, an integer (kept a number), a real or a Boolean.
using AnalyticsValue = std::variant<std::string, long long, double, bool>;
// Parameters in the order they were given.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

struct AnalyticsEvent {
    std::string name;
    std::optional<AnalyticsParams> params;  // absent: no dictionary at all
};

// Stand-in for the analytics service: each event becomes one JSON line in Logs/analytics.jsonl of
// the data folder, and stays readable in memory for tests.
class AnalyticsClient {
public:
    static AnalyticsClient& shared();

    void configure();
    bool isConfigured() const;
    void logEvent(const std::string& name, const std::optional<AnalyticsParams>& params);
    std::vector<AnalyticsEvent> events() const;
    void clearEvents();

    // The JSON line written for an event.
    static std::string jsonLine(const AnalyticsEvent& event);

private:
    mutable std::mutex mutex_;
    bool configured_ = false;
    std::vector<AnalyticsEvent> events_;
};

}  // namespace vireloom
