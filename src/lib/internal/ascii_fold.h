// What full Unicode lower-casing changes for a search of lower-case ASCII
// patterns, and nothing more.
#pragma once

#include <string>
#include <string_view>

namespace talmaris {

// Why a search for lower-case ASCII patterns needs no Unicode library: a
// match is a run of ASCII characters. Full lower-casing (the default mapping,
// root locale) maps an ASCII letter to its lower case and leaves other ASCII
// characters alone; it maps every non-ASCII character to a non-empty run of
// non-ASCII characters, except these two:
//   U+212A KELVIN SIGN, to "k";
//   U+0130 LATIN CAPITAL LETTER I WITH DOT ABOVE, to "i" and U+0307 (a
//   non-ASCII character, so this "i" can only end a match).
// Ill-formed bytes pass through unchanged, and both sequences begin with a
// lead byte followed by continuation bytes, so they read the same wherever
// they stand in any byte string. The tests check the argument against ICU
// over every code point and on arbitrary bytes.
inline constexpr std::string_view KELVIN_SIGN = "\xE2\x84\xAA";
inline constexpr std::string_view CAPITAL_I_WITH_DOT_ABOVE = "\xC4\xB0";
inline constexpr std::string_view CAPITAL_I_WITH_DOT_ABOVE_LOWERED = "i\xCC\x87";

// Returns `text` as a search for lower-case ASCII patterns sees it after full
// lower-casing: ASCII letters lower-cased, U+212A and U+0130 replaced by their
// lower-case forms, every other byte (valid or not) unchanged. A pattern
// occurs here exactly when it occurs in the fully lower-cased text. The
// reference of PatternSet::find_lowered, which searches without this copy.
inline std::string fold_for_ascii_search(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  while (!text.empty()) {
    if (text.starts_with(KELVIN_SIGN)) {
      folded += 'k';
      text.remove_prefix(KELVIN_SIGN.size());
    } else if (text.starts_with(CAPITAL_I_WITH_DOT_ABOVE)) {
      folded += CAPITAL_I_WITH_DOT_ABOVE_LOWERED;
      text.remove_prefix(CAPITAL_I_WITH_DOT_ABOVE.size());
    } else {
      const char c = text.front();
      folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
      text.remove_prefix(1);
    }
  }
  return folded;
}

}  // namespace talmaris
