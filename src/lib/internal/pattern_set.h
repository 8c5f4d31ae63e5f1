// Substring containment for a small fixed set of lower-case ASCII patterns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "internal/ascii_fold.h"

namespace talmaris {

// A set of up to 32 lower-case ASCII patterns, each at least three bytes long,
// sought as plain substrings: no word boundaries, no whitespace folding, no
// decoding. `find` folds only the ASCII letters of the searched text;
// `find_lowered` searches the text as full Unicode lower-casing would leave
// it (see ascii_fold.h). Any bytes may be searched, well-formed UTF-8 or not.
// Bit i of a returned mask stands for the i-th pattern given to the
// constructor.
//
// Built at compile time and holding no pointer: a constexpr PatternSet is
// read-only data that costs nothing at start-up, even in a position-
// independent program.
class PatternSet {
 public:
  static constexpr std::size_t MAX_PATTERNS = 32;
  // The bytes of all patterns together.
  static constexpr std::size_t MAX_BYTES = 512;

  consteval PatternSet(std::initializer_list<std::string_view> patterns)
      : PatternSet(std::span<const std::string_view>(patterns.begin(), patterns.size())) {}
  consteval explicit PatternSet(std::span<const std::string_view> patterns);

  // Returns the number of patterns in the set.
  constexpr std::size_t size() const { return count_; }

  // Returns the i-th pattern given to the constructor.
  constexpr std::string_view pattern(std::size_t i) const { return {bytes_.data() + begin_[i], length_[i]}; }

  // Returns the mask of the patterns that occur in `text`. The search may stop
  // as soon as a pattern in `stop_at` has been found, so bits outside
  // `stop_at` are complete only when no pattern of `stop_at` occurs.
  std::uint32_t find(std::string_view text, std::uint32_t stop_at = 0) const;

  // Returns what `find` returns for fold_for_ascii_search(text), which is the
  // same as for the full Unicode lower-casing of `text`, without making the
  // folded copy.
  std::uint32_t find_lowered(std::string_view text, std::uint32_t stop_at = 0) const;

  // Returns the same as find_lowered, always through the portable code (no
  // vector instructions). Exposed so that the two can be checked against
  // each other on any machine.
  std::uint32_t find_lowered_portable(std::string_view text, std::uint32_t stop_at = 0) const;

  // Returns true when the searches run vector instructions on this machine.
  static bool uses_vector_code();

  // Returns true when any pattern of the set occurs in the lower-cased `text`.
  bool contains_any_lowered(std::string_view text) const { return find_lowered(text, ~std::uint32_t{0}) != 0; }

 private:
  struct Search;  // the search loops, in pattern_set.cc

  // A place in a pattern where a letter that lower-casing brings in may stand.
  struct Place {
    std::uint8_t pattern;
    std::uint8_t offset;
  };
  static constexpr std::size_t MAX_PLACES = 32;
  static constexpr std::uint8_t LETTER_BUCKET = 0x80;

  static constexpr unsigned char fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
  }

  // The patterns as offsets and lengths into one array, not as pointers.
  std::array<char, MAX_BYTES> bytes_{};
  std::array<std::uint16_t, MAX_PATTERNS> begin_{};
  std::array<std::uint8_t, MAX_PATTERNS> length_{};
  std::size_t count_ = 0;
  std::size_t min_length_ = 0;
  // Every "k" of every pattern, which U+212A can stand for, and every final
  // "i", which U+0130 can stand for (its "i" is followed by a non-ASCII
  // character, so it can only end a match).
  std::array<Place, MAX_PLACES> k_places_{};
  std::size_t k_count_ = 0;
  std::array<Place, MAX_PATTERNS> final_i_places_{};
  std::size_t final_i_count_ = 0;
  // by_byte_[k][c]: the patterns whose byte k is c (either case for letters).
  std::array<std::array<std::uint32_t, 256>, 3> by_byte_{};
  // A coarser filter that vector code can apply to many positions at once:
  // the patterns are spread over 7 buckets, and byte k of a pattern of bucket b
  // sets bit b in low_nibble_[k][c & 15] and high_nibble_[k][c >> 4] (for
  // both cases of a letter). A position passes when some bit survives the AND
  // of its three bytes' entries; it is then checked exactly with by_byte_.
  // The eighth bucket, LETTER_BUCKET, admits the character before a U+212A or
  // U+0130 that may be part of a match, then the first two bytes of that
  // character, so that a search of lower-cased text learns where to try
  // places, and passes over the many such characters that cannot matter.
  std::array<std::array<std::uint8_t, 16>, 3> low_nibble_{};
  std::array<std::array<std::uint8_t, 16>, 3> high_nibble_{};
};

consteval PatternSet::PatternSet(std::span<const std::string_view> patterns) {
  if (patterns.size() == 0 || patterns.size() > MAX_PATTERNS) throw "PatternSet: 1 to 32 patterns";
  min_length_ = SIZE_MAX;
  std::size_t used = 0;
  for (std::string_view pattern : patterns) {
    if (pattern.size() < 3) throw "PatternSet: a pattern is shorter than three bytes";
    if (pattern.size() > MAX_BYTES - used) throw "PatternSet: the patterns exceed MAX_BYTES";
    // The search of lower-cased text rests on this: see ascii_fold.h.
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
    for (std::size_t k = 0; k < pattern.size(); ++k) {
      if (pattern[k] != 'k') continue;
      if (k_count_ == MAX_PLACES) throw "PatternSet: more than MAX_PLACES letters k";
      k_places_[k_count_++] = Place{static_cast<std::uint8_t>(count_), static_cast<std::uint8_t>(k)};
    }
    if (pattern.back() == 'i') {
      final_i_places_[final_i_count_++] =
          Place{static_cast<std::uint8_t>(count_), static_cast<std::uint8_t>(pattern.size() - 1)};
    }
    if (pattern.size() < min_length_) min_length_ = pattern.size();
    for (std::size_t k = 0; k < pattern.size(); ++k) bytes_[used + k] = pattern[k];
    begin_[count_] = static_cast<std::uint16_t>(used);
    length_[count_] = static_cast<std::uint8_t>(pattern.size());
    used += pattern.size();
    ++count_;
  }
  // Buckets hold patterns of neighbouring prefixes (in byte order), so that
  // the nibbles OR-ed into one bucket stay few and the filter stays sharp.
  std::array<std::size_t, MAX_PATTERNS> order{};
  for (std::size_t i = 0; i < count_; ++i) order[i] = i;
  for (std::size_t i = 1; i < count_; ++i) {
    for (std::size_t j = i; j > 0 && pattern(order[j]).substr(0, 3) < pattern(order[j - 1]).substr(0, 3); --j) {
      const std::size_t swapped = order[j];
      order[j] = order[j - 1];
      order[j - 1] = swapped;
    }
  }
  for (std::size_t rank = 0; rank < count_; ++rank) {
    const auto bucket = static_cast<std::uint8_t>(1u << (rank * 7 / count_));
    const std::string_view text = pattern(order[rank]);
    for (std::size_t k = 0; k < 3; ++k) {
      const auto byte = static_cast<unsigned char>(text[k]);
      low_nibble_[k][byte & 15] |= bucket;
      high_nibble_[k][byte >> 4] |= bucket;
      if (byte >= 'a' && byte <= 'z') high_nibble_[k][(byte - ('a' - 'A')) >> 4] |= bucket;
    }
  }
  const auto admit = [this](std::size_t k, unsigned char byte) {
    low_nibble_[k][byte & 15] |= LETTER_BUCKET;
    high_nibble_[k][byte >> 4] |= LETTER_BUCKET;
  };
  const auto admit_places = [&](std::span<const Place> places, std::string_view letter) {
    for (const Place place : places) {
      admit(1, static_cast<unsigned char>(letter[0]));
      admit(2, static_cast<unsigned char>(letter[1]));
      if (place.offset == 0) {
        // Anything may stand before a match that begins with the letter.
        for (unsigned nibble = 0; nibble < 16; ++nibble) admit(0, static_cast<unsigned char>(nibble * 0x11));
        continue;
      }
      // Before it, the pattern's previous character: an ASCII byte in either
      // case, or for a "k" the last byte of U+212A.
      const auto before = static_cast<unsigned char>(pattern(place.pattern)[place.offset - 1]);
      admit(0, before);
      if (before >= 'a' && before <= 'z') admit(0, static_cast<unsigned char>(before - ('a' - 'A')));
      if (before == 'k') admit(0, static_cast<unsigned char>(KELVIN_SIGN.back()));
    }
  };
  admit_places({k_places_.data(), k_count_}, KELVIN_SIGN);
  admit_places({final_i_places_.data(), final_i_count_}, CAPITAL_I_WITH_DOT_ABOVE);
}

}  // namespace talmaris
