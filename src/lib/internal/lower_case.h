// Unicode lower-casing of whole UTF-8 texts.
#pragma once

#include <string>
#include <string_view>

namespace talmaris {

// Returns the full default lower-case mapping of `text` (root locale): not
// limited to ASCII, one character may become several, and capital sigma takes
// its final form where the standard's context rule says so. The input must be
// valid UTF-8; ill-formed sequences are passed through unchanged.
std::string lower_case(std::string_view text);

// Returns the same mapping as lower_case, always through the general Unicode
// path (no ASCII shortcut). Exposed so that the two paths can be checked
// against each other.
std::string lower_case_unicode(std::string_view text);

// Returns true when every byte of `text` is below 0x80.
bool is_ascii(std::string_view text);

}  // namespace talmaris
