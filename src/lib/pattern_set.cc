#include "talmaris/pattern_set.h"

#include <bit>

namespace talmaris {

namespace {

// Returns true when `text` begins with `pattern`, ASCII letters of `text`
// compared without regard to case (the pattern is lower-case).
bool starts_with_folded(const unsigned char* text, std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    unsigned char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + ('a' - 'A'));
    if (c != static_cast<unsigned char>(pattern[i])) return false;
  }
  return true;
}

}  // namespace

std::uint32_t PatternSet::find(std::string_view text, std::uint32_t stop_at) const {
  if (text.size() < min_length_) return 0;
  // Every pattern is at least three bytes long, so the three byte tables
  // filter candidate positions exactly on their first three bytes; only the
  // rare position that passes is compared in full.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t last = text.size() - min_length_;
  std::uint32_t found = 0;
  for (std::size_t i = 0; i <= last; ++i) {
    std::uint32_t candidates =
        by_byte_[0][bytes[i]] & by_byte_[1][bytes[i + 1]] & by_byte_[2][bytes[i + 2]] & ~found;
    while (candidates != 0) {
      const int index = std::countr_zero(candidates);
      candidates &= candidates - 1;
      const std::string_view pattern = patterns_[static_cast<std::size_t>(index)];
      if (pattern.size() <= text.size() - i && starts_with_folded(bytes + i, pattern)) {
        found |= std::uint32_t{1} << index;
        if ((found & stop_at) != 0) return found;
      }
    }
  }
  return found;
}

}  // namespace talmaris
