// Text as Windows gives and takes it: UTF-16, and the system's messages.
#pragma once

#include <string>
#include <string_view>

namespace talmaris {

// Returns `text` in UTF-8. An unpaired surrogate becomes its three-byte
// generalized UTF-8 form (ED A0 80 to ED BF BF), which valid UTF-8 never
// holds: no code unit is lost, two different texts never read the same, and a
// check for valid UTF-8 rejects the text.
std::string utf8_from_wide(std::wstring_view text);

// Returns `text` in UTF-16; an ill-formed sequence becomes U+FFFD.
std::wstring wide_from_utf8(std::string_view text);

// Returns the system's message for the error code `error` (GetLastError's),
// without its line break, or the code in decimal when the system has none.
std::string system_message(unsigned long error);

}  // namespace talmaris
