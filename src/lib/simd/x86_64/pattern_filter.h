// The pattern search's position filter on x86-64: AVX2, where the processor
// has it (asked at run time).
#pragma once

#include <cpuid.h>
#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "simd/portable/pattern_filter.h"

namespace talmaris::simd {

// Returns true when filter_positions may run here: the processor has AVX2
// and the system saves the YMM registers (XCR0 bits 1, 2). Asks the
// processor on the first call, not through the compiler's
// __builtin_cpu_supports: that links a start-up routine which every run,
// searching or not, would pay for with a dozen CPUID instructions, each a
// trap to the hypervisor on a virtual machine. Internal linkage: the
// static of an inline function would be a process-wide unique symbol, which
// keeps a shared library that links the engines from ever being unloaded.
static inline bool filter_uses_vector_code() {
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

// The fewest bytes filter_positions takes: one block of 32 positions reads
// 34 bytes.
inline constexpr std::size_t FILTER_MIN_SIZE = 34;

namespace avx2 {

#define TALMARIS_AVX2 __attribute__((target("avx2"), always_inline)) inline
// Returns a nibble table in both 128-bit lanes.
TALMARIS_AVX2 __m256i table(const std::array<std::uint8_t, 16>& entries) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries.data())));
}

TALMARIS_AVX2 __m256i load(const unsigned char* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }

// Returns, for each of the 32 `bytes`, the buckets whose nibble tables
// `low` and `high` admit it.
TALMARIS_AVX2 __m256i buckets(__m256i bytes, __m256i low, __m256i high) {
  const __m256i nibble = _mm256_set1_epi8(0x0f);
  const __m256i lows = _mm256_and_si256(bytes, nibble);
  const __m256i highs = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
  return _mm256_and_si256(_mm256_shuffle_epi8(low, lows), _mm256_shuffle_epi8(high, highs));
}
#undef TALMARIS_AVX2

}  // namespace avx2

// Does what portable::filter_positions does for a text of at least
// FILTER_MIN_SIZE bytes, where filter_uses_vector_code(): 32 positions at a
// time, one table lookup per nibble and byte 32 lanes wide. The last block
// is moved back to end at the text's end, overlapping the one before it, so
// that it covers every position.
template <typename Visit>
__attribute__((target("avx2"))) bool filter_positions(const unsigned char* text, std::size_t size,
                                                      const NibbleTables& low, const NibbleTables& high, Visit visit) {
  constexpr std::size_t LANES = 32;
  const __m256i low0 = avx2::table(low[0]), high0 = avx2::table(high[0]);
  const __m256i low1 = avx2::table(low[1]), high1 = avx2::table(high[1]);
  const __m256i low2 = avx2::table(low[2]), high2 = avx2::table(high[2]);
  // The start of the last block.
  const unsigned char* const end = text + size - FILTER_MIN_SIZE;
  for (const unsigned char* block = text;; block += LANES) {
    const bool last = block >= end;
    if (last) block = end;
    const __m256i passed = _mm256_and_si256(_mm256_and_si256(avx2::buckets(avx2::load(block), low0, high0),
                                                             avx2::buckets(avx2::load(block + 1), low1, high1)),
                                            avx2::buckets(avx2::load(block + 2), low2, high2));
    auto positions =
        ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(passed, _mm256_setzero_si256())));
    while (positions != 0) {
      const auto at = static_cast<std::size_t>(block - text) + static_cast<std::size_t>(std::countr_zero(positions));
      positions &= positions - 1;
      if (visit(at)) return true;
    }
    if (last) return false;
  }
}

}  // namespace talmaris::simd
