#pragma once

namespace vireloom {

// The kinds of request the search screen issues.
enum class StateResquest { loadMore, searchBook, loadSuggestBook };

}  // namespace vireloom
