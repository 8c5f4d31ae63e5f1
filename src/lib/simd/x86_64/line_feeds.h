// The minifier's line-feed mask on x86-64: SSE2, which every x86-64
// processor has, so no run-time check.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "simd/portable/line_feeds.h"

namespace talmaris::simd {

// Returns true: feed_mask runs vector instructions.
constexpr bool feed_mask_uses_vector_code() { return true; }

// Returns what portable::feed_mask returns, 16 bytes at a time.
inline std::uint64_t feed_mask(const char* at) {
  const __m128i feed = _mm_set1_epi8('\n');
  std::uint64_t mask = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
    const auto found = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)));
    mask |= std::uint64_t{found} << (16 * k);
  }
  return mask;
}

}  // namespace talmaris::simd
