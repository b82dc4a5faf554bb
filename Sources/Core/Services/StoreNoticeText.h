#pragma once
#include <string>

namespace vireloom {

// What the person should learn about their library: what happened, in a few words (`lead`), and under
// it why and what they can do (`detail`). Trying again changes nothing here, so neither asks for it.
struct StoreNoticeText {
    std::string lead;
    std::string detail;
    // The path the detail names the kept damaged file by, as written there; empty when it names none.
    // It is what a person may need to copy or read out.
    std::string keptFile;

    // Both as one text (a support mail, the console).
    std::string text() const { return detail.empty() ? lead : lead + " " + detail; }
    bool operator==(const StoreNoticeText&) const = default;
};

}  // namespace vireloom
