#include "internal/pattern_set.h"

#include <bit>

#include "internal/ascii_fold.h"
#include "pattern_filter.h"  // the processor's filter_positions, from simd/<processor>/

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

// The lead bytes of the two characters that lower-case to an ASCII letter.
constexpr auto KELVIN_LEAD = static_cast<unsigned char>(KELVIN_SIGN[0]);
constexpr auto DOTTED_I_LEAD = static_cast<unsigned char>(CAPITAL_I_WITH_DOT_ABOVE[0]);

}  // namespace

// How the search of lower-cased text works without a lower-cased copy: a
// match in the folded text (ascii_fold.h) is either made of ASCII bytes of the
// text only, which the plain search finds with ASCII letters folded, or it
// holds the letter of a U+212A or U+0130. So for each of those two found in
// the text, only the places of the patterns where that letter may stand are
// tried, reading the text around it as folded.
struct PatternSet::Search {
  const PatternSet& set;
  const unsigned char* text;
  std::size_t size;
  std::uint32_t stop_at;
  std::uint32_t found = 0;

  // Records pattern `index` as found. Returns true when the search may stop.
  bool record(std::size_t index) {
    found |= std::uint32_t{1} << index;
    return (found & stop_at) != 0;
  }

  // Tests position `i` exactly: the patterns whose first three bytes match
  // there are compared in full, in the order they were given. Returns true
  // when the search may stop.
  bool match_at(std::size_t i) {
    std::uint32_t candidates =
        set.by_byte_[0][text[i]] & set.by_byte_[1][text[i + 1]] & set.by_byte_[2][text[i + 2]] & ~found;
    while (candidates != 0) {
      const auto index = static_cast<std::size_t>(std::countr_zero(candidates));
      candidates &= candidates - 1;
      const std::string_view pattern = set.pattern(index);
      if (pattern.size() <= size - i && starts_with_folded(text + i, pattern) && record(index)) return true;
    }
    return false;
  }

  // Returns true when `sequence` stands at `at`.
  bool holds_at(std::size_t at, std::string_view sequence) const {
    return size - at >= sequence.size() &&
           std::string_view(reinterpret_cast<const char*>(text) + at, sequence.size()) == sequence;
  }
  bool kelvin_sign_at(std::size_t at) const { return holds_at(at, KELVIN_SIGN); }
  bool dotted_i_at(std::size_t at) const { return holds_at(at, CAPITAL_I_WITH_DOT_ABOVE); }

  // Returns true when the folded text holds `pattern` with its character
  // `offset` standing for the character at `at`, of `length` bytes.
  bool matches_around(std::string_view pattern, std::size_t offset, std::size_t at, std::size_t length) const {
    // Back over the characters before it: ASCII bytes, or U+212A for a "k".
    // (U+0130 cannot stand there: a non-ASCII character follows its "i".)
    std::size_t start = at;
    for (std::size_t k = offset; k-- > 0;) {
      if (start > 0 && text[start - 1] < 0x80) {
        if (fold(text[start - 1]) != static_cast<unsigned char>(pattern[k])) return false;
        --start;
      } else if (pattern[k] == 'k' && start >= 3 && kelvin_sign_at(start - 3)) {
        start -= 3;
      } else {
        return false;
      }
    }
    // On over the characters after it: ASCII bytes, U+212A for a "k", and
    // U+0130 for a final "i".
    std::size_t end = at + length;
    for (std::size_t k = offset + 1; k < pattern.size(); ++k) {
      if (end < size && text[end] < 0x80) {
        if (fold(text[end]) != static_cast<unsigned char>(pattern[k])) return false;
        ++end;
      } else if (pattern[k] == 'k' && kelvin_sign_at(end)) {
        end += 3;
      } else if (pattern[k] == 'i' && k + 1 == pattern.size() && dotted_i_at(end)) {
        end += 2;
      } else {
        return false;
      }
    }
    return true;
  }

  // Tries the patterns at `places` around the character at `at`. Returns true
  // when the search may stop.
  bool match_around(std::span<const Place> places, std::size_t at, std::size_t length) {
    for (const Place place : places) {
      if ((found >> place.pattern & 1) != 0) continue;
      if (matches_around(set.pattern(place.pattern), place.offset, at, length) && record(place.pattern)) return true;
    }
    return false;
  }

  // Tests the byte at `at`, a lead byte of U+212A or U+0130, for the
  // matches that character's letter can be part of. Returns true when the
  // search may stop.
  bool letter_at(std::size_t at) {
    if (kelvin_sign_at(at)) return match_around({set.k_places_.data(), set.k_count_}, at, 3);
    if (dotted_i_at(at)) return match_around({set.final_i_places_.data(), set.final_i_count_}, at, 2);
    return false;
  }

  // Returns true when some pattern has a letter that U+212A or U+0130 can
  // stand for.
  bool has_places() const { return set.k_count_ + set.final_i_count_ != 0; }

  // Tests every position, one at a time. Returns true when the search may
  // stop.
  template <bool LOWERED>
  bool scalar() {
    for (std::size_t i = 0; i + set.min_length_ <= size; ++i) {
      if (match_at(i)) return true;
    }
    if (LOWERED && has_places()) {
      for (std::size_t i = 0; i < size; ++i) {
        if ((text[i] == KELVIN_LEAD || text[i] == DOTTED_I_LEAD) && letter_at(i)) return true;
      }
    }
    return false;
  }

  // Tests position `at`, which the filter passed, exactly; when LOWERED, also
  // the U+212A or U+0130 that the letter bucket admits after it. Returns true
  // when the search may stop.
  template <bool LOWERED>
  bool passed(std::size_t at) {
    if (match_at(at)) return true;
    if constexpr (LOWERED) {
      if (text[at + 1] >= 0x80 && letter_at(at + 1)) return true;
    }
    return false;
  }

  // Filters the positions many at a time on the nibbles of their first three
  // bytes and tests the few that pass exactly. Matches start at most three
  // bytes before the end, and U+212A and U+0130 two bytes before it: the
  // filter tries every such position. Returns true when the search may stop.
  template <bool LOWERED>
  bool filtered() {
    // A character at the start has no byte before it for the filter to see.
    if (LOWERED && letter_at(0)) return true;
    return simd::filter_positions(text, size, set.low_nibble_, set.high_nibble_,
                                  [this](std::size_t at) { return passed<LOWERED>(at); });
  }

  template <bool LOWERED>
  std::uint32_t run(bool vector) {
    if (size < set.min_length_) return 0;
    if (vector && size >= simd::FILTER_MIN_SIZE && simd::filter_uses_vector_code()) {
      filtered<LOWERED>();
    } else {
      scalar<LOWERED>();
    }
    return found;
  }
};

bool PatternSet::uses_vector_code() { return simd::filter_uses_vector_code(); }

std::uint32_t PatternSet::find(std::string_view text, std::uint32_t stop_at) const {
  // Every pattern is at least three bytes long, so the three byte tables
  // filter candidate positions exactly on their first three bytes; only the
  // rare position that passes is compared in full.
  Search search{*this, reinterpret_cast<const unsigned char*>(text.data()), text.size(), stop_at};
  return search.run<false>(true);
}

std::uint32_t PatternSet::find_lowered(std::string_view text, std::uint32_t stop_at) const {
  Search search{*this, reinterpret_cast<const unsigned char*>(text.data()), text.size(), stop_at};
  return search.run<true>(true);
}

std::uint32_t PatternSet::find_lowered_portable(std::string_view text, std::uint32_t stop_at) const {
  Search search{*this, reinterpret_cast<const unsigned char*>(text.data()), text.size(), stop_at};
  return search.run<true>(false);
}

}  // namespace talmaris
