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
// decoding. `find` folds only the ASCII letters of the searched text;
// `find_lowered` searches the text as Unicode lower-casing would leave it.
// Bit i of a returned mask stands for the i-th pattern given to the
// constructor.
//
// Built at compile time: a constexpr PatternSet costs nothing at start-up.
class PatternSet {
 public:
  static constexpr std::size_t MAX_PATTERNS = 32;

  consteval PatternSet(std::initializer_list<std::string_view> patterns);

  // Returns the number of patterns in the set.
  constexpr std::size_t size() const { return count_; }

  // Returns the mask of the patterns that occur in `text`. The search may stop
  // as soon as a pattern in `stop_at` has been found, so bits outside
  // `stop_at` are complete only when no pattern of `stop_at` occurs.
  std::uint32_t find(std::string_view text, std::uint32_t stop_at = 0) const;

  // Returns what `find` returns for the full Unicode lower-casing of `text`
  // (see lower_case.h), lower-casing a copy only when that can change the
  // result. `text` must be valid UTF-8.
  std::uint32_t find_lowered(std::string_view text, std::uint32_t stop_at = 0) const;

  // Returns true when any pattern of the set occurs in the lower-cased `text`.
  bool contains_any_lowered(std::string_view text) const { return find_lowered(text, ~std::uint32_t{0}) != 0; }

 private:
  struct Search;  // the search loops, in pattern_set.cc

  static constexpr unsigned char fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
  }

  std::array<std::string_view, MAX_PATTERNS> patterns_{};
  std::size_t count_ = 0;
  std::size_t min_length_ = 0;
  // by_byte_[k][c]: the patterns whose byte k is c (either case for letters).
  std::array<std::array<std::uint32_t, 256>, 3> by_byte_{};
  // A coarser filter that vector code can apply to many positions at once:
  // the patterns are spread over 8 buckets, and byte k of a pattern of bucket b
  // sets bit b in low_nibble_[k][c & 15] and high_nibble_[k][c >> 4] (for
  // both cases of a letter). A position passes when some bit survives the AND
  // of its three bytes' entries; it is then checked exactly with by_byte_.
  std::array<std::array<std::uint8_t, 16>, 3> low_nibble_{};
  std::array<std::array<std::uint8_t, 16>, 3> high_nibble_{};
};

consteval PatternSet::PatternSet(std::initializer_list<std::string_view> patterns) {
  if (patterns.size() == 0 || patterns.size() > MAX_PATTERNS) throw "PatternSet: 1 to 32 patterns";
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
  // Buckets hold patterns of neighbouring prefixes (in byte order), so that
  // the nibbles OR-ed into one bucket stay few and the filter stays sharp.
  std::array<std::size_t, MAX_PATTERNS> order{};
  for (std::size_t i = 0; i < count_; ++i) order[i] = i;
  for (std::size_t i = 1; i < count_; ++i) {
    for (std::size_t j = i; j > 0 && patterns_[order[j]].substr(0, 3) < patterns_[order[j - 1]].substr(0, 3); --j) {
      const std::size_t swapped = order[j];
      order[j] = order[j - 1];
      order[j - 1] = swapped;
    }
  }
  for (std::size_t rank = 0; rank < count_; ++rank) {
    const auto bucket = static_cast<std::uint8_t>(1u << (rank * 8 / count_));
    const std::string_view pattern = patterns_[order[rank]];
    for (std::size_t k = 0; k < 3; ++k) {
      const auto byte = static_cast<unsigned char>(pattern[k]);
      low_nibble_[k][byte & 15] |= bucket;
      high_nibble_[k][byte >> 4] |= bucket;
      if (byte >= 'a' && byte <= 'z') high_nibble_[k][(byte - ('a' - 'A')) >> 4] |= bucket;
    }
  }
}

}  // namespace talmaris
