#include "internal/pattern_set.h"

#include <bit>
#include <string>

#include "internal/lower_case.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TALMARIS_PATTERN_SET_AVX2 1
#endif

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

#ifdef TALMARIS_PATTERN_SET_AVX2
bool has_avx2() {
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return supported;
}
#endif

}  // namespace

struct PatternSet::Search {
  const PatternSet& set;
  const unsigned char* text;
  std::size_t size;
  std::uint32_t stop_at;
  std::uint32_t found = 0;

  // Tests position `i` exactly: the patterns whose first three bytes match
  // there are compared in full, in the order they were given. Returns true
  // when the search may stop.
  bool match_at(std::size_t i) {
    std::uint32_t candidates =
        set.by_byte_[0][text[i]] & set.by_byte_[1][text[i + 1]] & set.by_byte_[2][text[i + 2]] & ~found;
    while (candidates != 0) {
      const int index = std::countr_zero(candidates);
      candidates &= candidates - 1;
      const std::string_view pattern = set.patterns_[static_cast<std::size_t>(index)];
      if (pattern.size() <= size - i && starts_with_folded(text + i, pattern)) {
        found |= std::uint32_t{1} << index;
        if ((found & stop_at) != 0) return true;
      }
    }
    return false;
  }

  // Tests positions `from` to `last`, one at a time. Returns true when the
  // search may stop.
  bool scalar(std::size_t from, std::size_t last) {
    for (std::size_t i = from; i <= last; ++i) {
      if (match_at(i)) return true;
    }
    return false;
  }

#ifdef TALMARIS_PATTERN_SET_AVX2
#define TALMARIS_AVX2 __attribute__((target("avx2"), always_inline)) static inline
  TALMARIS_AVX2 __m256i table(const std::array<std::uint8_t, 16>& entries) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries.data())));
  }

  // Returns, for each of the 32 bytes at `at`, the buckets whose nibble
  // tables `low` and `high` admit it.
  TALMARIS_AVX2 __m256i buckets(const unsigned char* at, __m256i low, __m256i high) {
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i lows = _mm256_and_si256(bytes, nibble);
    const __m256i highs = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
    return _mm256_and_si256(_mm256_shuffle_epi8(low, lows), _mm256_shuffle_epi8(high, highs));
  }
#undef TALMARIS_AVX2

  // Filters 32 positions at a time on the nibbles of their first three bytes
  // (one table lookup per nibble and byte, 32 lanes wide) and tests the few
  // that pass exactly. Stores the first position it left untested in `next`;
  // returns true when the search may stop.
  __attribute__((target("avx2"))) bool avx2(std::size_t& next) {
    constexpr std::size_t LANES = 32;
    const __m256i low0 = table(set.low_nibble_[0]), high0 = table(set.high_nibble_[0]);
    const __m256i low1 = table(set.low_nibble_[1]), high1 = table(set.high_nibble_[1]);
    const __m256i low2 = table(set.low_nibble_[2]), high2 = table(set.high_nibble_[2]);
    std::size_t i = 0;
    // A block reads bytes i to i + 33.
    for (; i + LANES + 2 <= size; i += LANES) {
      const __m256i passed =
          _mm256_and_si256(_mm256_and_si256(buckets(text + i, low0, high0), buckets(text + i + 1, low1, high1)),
                           buckets(text + i + 2, low2, high2));
      auto positions =
          ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(passed, _mm256_setzero_si256())));
      while (positions != 0) {
        const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(positions));
        positions &= positions - 1;
        if (match_at(at)) return true;
      }
    }
    next = i;
    return false;
  }
#endif
};

std::uint32_t PatternSet::find(std::string_view text, std::uint32_t stop_at) const {
  if (text.size() < min_length_) return 0;
  // Every pattern is at least three bytes long, so the three byte tables
  // filter candidate positions exactly on their first three bytes; only the
  // rare position that passes is compared in full.
  Search search{*this, reinterpret_cast<const unsigned char*>(text.data()), text.size(), stop_at};
  std::size_t from = 0;
#ifdef TALMARIS_PATTERN_SET_AVX2
  if (has_avx2() && search.avx2(from)) return search.found;
#endif
  search.scalar(from, text.size() - min_length_);
  return search.found;
}

std::uint32_t PatternSet::find_lowered(std::string_view text, std::uint32_t stop_at) const {
  // The patterns are ASCII, so a match is a run of ASCII characters.
  // Lower-casing turns each ASCII character into its lower case, which `find`
  // folds by itself, and every other character into a non-empty run of
  // non-ASCII ones, except two: U+0130 (to "i" and a combining dot) and
  // U+212A KELVIN SIGN (to "k"). So unless the text holds one of those two,
  // it holds a pattern, ASCII letters folded, exactly when its lower-cased
  // form does, and lower-casing a copy (at a few hundred MB/s) is skipped.
  const bool lowering_adds_ascii = !is_ascii(text) && (text.find("\xC4\xB0") != std::string_view::npos ||
                                                       text.find("\xE2\x84\xAA") != std::string_view::npos);
  if (!lowering_adds_ascii) return find(text, stop_at);
  return find(lower_case(text), stop_at);
}

}  // namespace talmaris
