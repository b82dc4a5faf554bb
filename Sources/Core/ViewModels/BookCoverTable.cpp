/*
 * Builds cover names by number, wrapping position by period; for example, position 14 with period
 * 6 gives book_sample_3.
 */
#include "BookCoverTable.h"

namespace vireloom {

std::string BookCoverTable::entry(int index) { return "book_sample_" + std::to_string(index + 1); }

std::string BookCoverTable::coverFor(int position, int period) { return entry(position % period); }

}  // namespace vireloom
