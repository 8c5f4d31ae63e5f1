#include "internal/pattern_set.h"

#include <bit>

#include "internal/ascii_fold.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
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

// The lead bytes of the two characters that lower-case to an ASCII letter.
constexpr auto KELVIN_LEAD = static_cast<unsigned char>(KELVIN_SIGN[0]);
constexpr auto DOTTED_I_LEAD = static_cast<unsigned char>(CAPITAL_I_WITH_DOT_ABOVE[0]);

#ifdef TALMARIS_PATTERN_SET_AVX2
// Asks the processor on the first search, not through the compiler's
// __builtin_cpu_supports: that links a start-up routine which every run,
// searching or not, would pay for with a dozen CPUID instructions, each a
// trap to the hypervisor on a virtual machine. AVX2 code may run when the
// processor has it and the system saves the YMM registers (XCR0 bits 1, 2).
bool has_avx2() {
  static const bool supported = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid(1, eax, ebx, ecx, edx);
    if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return false;
    unsigned xcr0 = 0, xcr0_high = 0;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
    if ((xcr0 & 0x6U) != 0x6U) return false;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    return (ebx & bit_AVX2) != 0;
  }();
  return supported;
}
#endif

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

  // Tests the positions from `from` on, one at a time. Returns true when the
  // search may stop.
  template <bool LOWERED>
  bool scalar(std::size_t from) {
    for (std::size_t i = from; i + set.min_length_ <= size; ++i) {
      if (match_at(i)) return true;
    }
    if (LOWERED && has_places()) {
      for (std::size_t i = from; i < size; ++i) {
        if ((text[i] == KELVIN_LEAD || text[i] == DOTTED_I_LEAD) && letter_at(i)) return true;
      }
    }
    return false;
  }

#ifdef TALMARIS_PATTERN_SET_AVX2
#define TALMARIS_AVX2 __attribute__((target("avx2"), always_inline)) static inline
  TALMARIS_AVX2 __m256i table(const std::array<std::uint8_t, 16>& entries) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries.data())));
  }

  TALMARIS_AVX2 __m256i load(const unsigned char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  }

  // Returns, for each of the 32 `bytes`, the buckets whose nibble tables
  // `low` and `high` admit it.
  TALMARIS_AVX2 __m256i buckets(__m256i bytes, __m256i low, __m256i high) {
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i lows = _mm256_and_si256(bytes, nibble);
    const __m256i highs = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
    return _mm256_and_si256(_mm256_shuffle_epi8(low, lows), _mm256_shuffle_epi8(high, highs));
  }
#undef TALMARIS_AVX2

  // Filters 32 positions at a time on the nibbles of their first three bytes
  // (one table lookup per nibble and byte, 32 lanes wide) and tests the few
  // that pass exactly; when LOWERED, also the U+212A or U+0130 that the
  // letter bucket admits after a position. The last block is moved back to
  // end at the text's end, overlapping the one before it, so that it covers
  // every position a match can start at. Stores the first position it left
  // untested in `next`; returns true when the search may stop.
  template <bool LOWERED>
  __attribute__((target("avx2"))) bool avx2(std::size_t& next) {
    constexpr std::size_t LANES = 32;
    // A block at i reads bytes i to i + 33.
    constexpr std::size_t BLOCK = LANES + 2;
    if (size < BLOCK) return false;
    const __m256i low0 = table(set.low_nibble_[0]), high0 = table(set.high_nibble_[0]);
    const __m256i low1 = table(set.low_nibble_[1]), high1 = table(set.high_nibble_[1]);
    const __m256i low2 = table(set.low_nibble_[2]), high2 = table(set.high_nibble_[2]);
    // A character at the start has no byte before it for the filter to see.
    if (LOWERED && letter_at(0)) return true;
    for (std::size_t i = 0;; i += LANES) {
      const bool last = i + BLOCK >= size;
      if (last) i = size - BLOCK;
      const __m256i passed = _mm256_and_si256(
          _mm256_and_si256(buckets(load(text + i), low0, high0), buckets(load(text + i + 1), low1, high1)),
          buckets(load(text + i + 2), low2, high2));
      auto positions =
          ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(passed, _mm256_setzero_si256())));
      while (positions != 0) {
        const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(positions));
        positions &= positions - 1;
        if (match_at(at)) return true;
        if constexpr (LOWERED) {
          if (text[at + 1] >= 0x80 && letter_at(at + 1)) return true;
        }
      }
      // Matches start at most three bytes before the end, and U+212A and
      // U+0130 two bytes before it: the last block has covered them all.
      if (last) break;
    }
    next = size;
    return false;
  }
#endif

  template <bool LOWERED>
  std::uint32_t run(bool vector) {
    if (size < set.min_length_) return 0;
    std::size_t from = 0;
#ifdef TALMARIS_PATTERN_SET_AVX2
    if (vector && has_avx2() && avx2<LOWERED>(from)) return found;
#else
    static_cast<void>(vector);
#endif
    scalar<LOWERED>(from);
    return found;
  }
};

bool PatternSet::uses_vector_code() {
#ifdef TALMARIS_PATTERN_SET_AVX2
  return has_avx2();
#else
  return false;
#endif
}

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
