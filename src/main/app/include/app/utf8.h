// UTF-8 checks and escaping of text for display.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talmaris {

// Returns true when `text` is well-formed UTF-8: no stray continuation
// bytes, no truncated or overlong sequences, no surrogates, nothing above
// U+10FFFF.
bool is_valid_utf8(std::string_view text);

// Returns `text` made safe to print inside one report line: every control
// character other than tab (U+0000-U+0008, U+000A-U+001F, U+007F-U+009F) is
// written as an escape, "\n" for a line feed, "\r" for a carriage return and
// "\u{XX}" (lower-case hex, no padding) for the rest; a byte that is not part
// of well-formed UTF-8 is written as "\xXX". Everything else, backslashes
// included, is kept as it is.
std::string escape_controls(std::string_view text);

// Returns true when escape_controls(`text`) is `text` itself.
bool prints_as_is(std::string_view text);

// Returns the first `count` characters of `text`: a well-formed sequence is
// one character, and so is each byte that is not part of one.
std::string_view leading_characters(std::string_view text, std::size_t count);

}  // namespace talmaris
