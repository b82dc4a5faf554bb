#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vireloom {

// Outside text (a server's reply or error) is kept and shown only in part: a console line or an
// analytics value carries at most its first 2 KB, a popup at most its first 4 KB.
inline constexpr std::size_t kLoggedTextLimit = 2048;
inline constexpr std::size_t kShownTextLimit = 4096;

// The text whole when it has at most `limit` bytes; else its first bytes up to `limit`, cut before a
// UTF-8 character that would not fit whole, followed by "… (<full length> bytes)". A text cut before
// keeps the length of its original: cutting a 4 KB cut to 2 KB still says how long the reply was.
std::string boundedText(std::string_view text, std::size_t limit);

}  // namespace vireloom
