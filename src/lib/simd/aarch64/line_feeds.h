// The minifier's line-feed mask on arm64: NEON, which every arm64 processor
// has, so no run-time check.
#pragma once

#include <arm_neon.h>

#include <cstdint>

#include "simd/portable/line_feeds.h"

namespace talmaris::simd {

// Returns true: feed_mask runs vector instructions.
constexpr bool feed_mask_uses_vector_code() { return true; }

// Returns what portable::feed_mask returns. NEON has no byte mask
// instruction: the 64 bytes are loaded de-interleaved (lane j of vector m
// holds byte 4j + m), so that shifting and inserting the four comparisons
// into each other leaves in lane j the flags of bytes 4j to 4j + 3, as both
// nibbles; narrowing each pair of lanes by 4 bits then puts the flag of byte
// i at bit i.
inline std::uint64_t feed_mask(const char* at) {
  const uint8x16x4_t bytes = vld4q_u8(reinterpret_cast<const std::uint8_t*>(at));
  const uint8x16_t feed = vdupq_n_u8('\n');
  const uint8x16_t two = vsriq_n_u8(vceqq_u8(bytes.val[1], feed), vceqq_u8(bytes.val[0], feed), 1);
  const uint8x16_t other_two = vsriq_n_u8(vceqq_u8(bytes.val[3], feed), vceqq_u8(bytes.val[2], feed), 1);
  const uint8x16_t four = vsriq_n_u8(other_two, two, 2);
  const uint8x16_t both_nibbles = vsriq_n_u8(four, four, 4);
  return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(both_nibbles), 4)), 0);
}

}  // namespace talmaris::simd
