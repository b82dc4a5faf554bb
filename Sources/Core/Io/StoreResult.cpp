#include "StoreResult.h"

namespace vireloom {

std::string StoreError::description() const {
    switch (kind) {
    case Kind::diskFull:
        return "Your change could not be saved because the disk is full. Free some space, then make the change again.";
    case Kind::readOnly:
        return "Your change could not be saved because your library can only be read. "
               "Check the permissions of the app's data folder.";
    case Kind::noStore:
        return "Your change could not be saved because your library could not be opened. "
               "Check that you may read and write the app's data folder.";
    case Kind::unencodable:
        return "Your change could not be saved because it could not be written down as data.";
    case Kind::bookGone:
        return "Your change could not be saved because the book is no longer in your library.";
    case Kind::io:
        break;
    }
    return "Your change could not be saved because of a disk error. Check the disk that holds the app's data "
           "folder.";
}

}  // namespace vireloom
