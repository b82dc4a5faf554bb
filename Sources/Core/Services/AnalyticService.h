/*
 * Declares the analytics event set and static helpers that turn events to and from raw names and
 * send them with or without parameters.
 */
#pragma once
#include <optional>
#include <string>

#include "Platform/AnalyticsClient.h"

namespace vireloom {

// The app's usage and API-health events.
class AnalyticService {
public:
    // Adding a case needs a matching kEvents entry.
    enum class Event {
        mv_first_open,
        api_request,
        api_success,
        api_time,
        api_error,
        api_request_text2speech,
        select_category,
        select_collection,
    };

    static std::string rawValue(Event event);
    static std::optional<Event> eventFromRawValue(const std::string& raw);

    static void logEvent(const std::string& name, const AnalyticsParams& params);
    static void logEvent(Event event);
};

}  // namespace vireloom
