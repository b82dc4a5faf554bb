#pragma once
#include <functional>
#include <string>

namespace vireloom {

// Diagnostic lines on standard output. Tests can listen to every line.
class Console {
public:
    static void log(const std::string& line);
    // Adds a listener; returns an id for removeListener.
    static int addListener(std::function<void(const std::string&)> listener);
    static void removeListener(int id);
};

}  // namespace vireloom
