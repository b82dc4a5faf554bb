// The one reader of outside JSON: the depth limit and the parser agree, and nothing deep gets in.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "Io/JsonText.h"

using namespace vireloom;

namespace {
int depthOf(const nlohmann::json& value, int level = 0) {
    if (level > JsonText::kMaxDepth + 1) return level;
    int deepest = value.is_structured() ? level + 1 : level;
    if (value.is_structured())
        for (const auto& element : value) deepest = std::max(deepest, depthOf(element, level + 1));
    return deepest;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto body = fuzz::text(data, size);
    const auto value = JsonText::parse(body);
    if (value.is_discarded()) return 0;
    // JSON only whole: a NUL byte would end the parser's input early and hide what follows it.
    if (body.find('\0') != std::string_view::npos) std::abort();
    if (!JsonText::withinDepth(body) || depthOf(value) > JsonText::kMaxDepth) std::abort();
    // What was read writes back out within the same limit.
    if (!JsonText::withinDepth(value.dump())) std::abort();
    return 0;
}
