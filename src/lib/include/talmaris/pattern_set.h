// Substring containment for a small fixed set of lower-case ASCII patterns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace talmaris {

// A set of up to 32 lower-case ASCII patterns, each at least three bytes long,
// sought as plain substrings: no word boundaries, no whitespace folding, no
// decoding. ASCII letters in the searched text match in either case, so a text
// that is all ASCII need not be lower-cased first; a text with other
// characters must be lower-cased by the caller (see lower_case.h), since only
// ASCII letters are folded here. Bit i of a returned mask stands for the i-th
// pattern given to the constructor.
//
// Built at compile time: a constexpr PatternSet costs nothing at start-up.
class PatternSet {
 public:
  static constexpr std::size_t kMaxPatterns = 32;

  consteval PatternSet(std::initializer_list<std::string_view> patterns);

  // Returns the number of patterns in the set.
  constexpr std::size_t size() const { return count_; }

  // Returns the mask of the patterns that occur in `text`. The search may stop
  // as soon as a pattern in `stop_at` has been found, so bits outside
  // `stop_at` are complete only when no pattern of `stop_at` occurs.
  std::uint32_t find(std::string_view text, std::uint32_t stop_at = 0) const;

  // Returns true when any pattern of the set occurs in `text`.
  bool contains_any(std::string_view text) const { return find(text, ~std::uint32_t{0}) != 0; }

 private:
  static constexpr unsigned char fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
  }

  std::array<std::string_view, kMaxPatterns> patterns_{};
  std::size_t count_ = 0;
  std::size_t min_length_ = 0;
  // by_byte_[k][c]: the patterns whose byte k is c (either case for letters).
  std::array<std::array<std::uint32_t, 256>, 3> by_byte_{};
};

consteval PatternSet::PatternSet(std::initializer_list<std::string_view> patterns) {
  if (patterns.size() == 0 || patterns.size() > kMaxPatterns) throw "PatternSet: 1 to 32 patterns";
  min_length_ = SIZE_MAX;
  for (std::string_view pattern : patterns) {
    if (pattern.size() < 3) throw "PatternSet: a pattern is shorter than three bytes";
    for (char c : pattern) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x80 || fold(byte) != byte) throw "PatternSet: patterns are lower-case ASCII";
    }
    const std::uint32_t bit = std::uint32_t{1} << count_;
    for (std::size_t k = 0; k < 3; ++k) {
      const auto byte = static_cast<unsigned char>(pattern[k]);
      by_byte_[k][byte] |= bit;
      if (byte >= 'a' && byte <= 'z') by_byte_[k][byte - ('a' - 'A')] |= bit;
    }
    if (pattern.size() < min_length_) min_length_ = pattern.size();
    patterns_[count_++] = pattern;
  }
}

}  // namespace talmaris
