#include "StoreResult.h"

namespace vireloom {

std::string StoreError::description() const {
    // Shown under "Your change was not saved.": why, and what the person can do.
    switch (kind) {
    case Kind::diskFull:
        return "The disk is full. Free some space, then make the change again.";
    case Kind::readOnly:
        return "Your library can only be read. Check the permissions of the app's data folder.";
    case Kind::noStore:
        return "Your library could not be opened. Check that you may read and write the app's data folder.";
    case Kind::unencodable:
        return "It could not be written down as data.";
    case Kind::bookGone:
        return "The book is no longer in your library.";
    case Kind::io:
        break;
    }
    return "A disk error stopped it. Check the disk that holds the app's data folder.";
}

}  // namespace vireloom
