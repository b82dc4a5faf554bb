#pragma once
#include <cerrno>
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

    // A file that could not be written for want of room, in the platform's file-error style (its
    // out-of-space code): how a full disk travels with a failure that is not the store's.
    static AppError diskFull() { return {"NSCocoaErrorDomain", 640, "The disk is full."}; }
    bool isDiskFull() const { return domain == "NSCocoaErrorDomain" && code == 640; }
    // Whether a file call's errno means the disk had no room for it: no free block or inode, a
    // quota, or a limit on the size of the process's files.
    static bool isDiskFullErrno(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }
};

}  // namespace vireloom
