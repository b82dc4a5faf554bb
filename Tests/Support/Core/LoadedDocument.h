#pragma once
#include <chrono>
#include <future>
#include <optional>
#include <string>

#include "Platform/RemoteConfigSource.h"

namespace vireloom::test {

// Asks `source` for its document and waits, in real time with a generous deadline, for the answer
// (which never comes on the main scheduler, so nothing has to run it).
inline std::optional<std::string> loadDocument(RemoteConfigSource& source, AppError& error) {
    auto answer = std::make_shared<std::promise<std::pair<std::optional<std::string>, AppError>>>();
    auto future = answer->get_future();
    source.load([answer](std::optional<std::string> text, AppError e) { answer->set_value({std::move(text), std::move(e)}); });
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        error = {"test", -1, "no answer"};
        return std::nullopt;
    }
    auto [text, e] = future.get();
    error = e;
    return text;
}

}  // namespace vireloom::test
