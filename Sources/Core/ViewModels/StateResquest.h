#pragma once

namespace vireloom {

// The kind of request the search screen issues next; one field serves all kinds.
enum class StateResquest { loadMore, searchBook, loadSuggestBook };

}  // namespace vireloom
