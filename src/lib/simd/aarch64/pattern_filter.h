// The pattern search's position filter on arm64: NEON, which every arm64
// processor has, so no run-time check.
#pragma once

#include <arm_neon.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "simd/portable/pattern_filter.h"

namespace talmaris::simd {

// Returns true: filter_positions runs vector instructions.
constexpr bool filter_uses_vector_code() { return true; }

// The fewest bytes filter_positions takes: one block of 32 positions reads
// 34 bytes.
inline constexpr std::size_t FILTER_MIN_SIZE = 34;

namespace neon {

// The nibble tables of the three bytes of a position, in registers.
struct Tables {
  uint8x16_t low[3];
  uint8x16_t high[3];
};

// Returns the tables `low` and `high` loaded.
inline Tables tables(const NibbleTables& low, const NibbleTables& high) {
  return {{vld1q_u8(low[0].data()), vld1q_u8(low[1].data()), vld1q_u8(low[2].data())},
          {vld1q_u8(high[0].data()), vld1q_u8(high[1].data()), vld1q_u8(high[2].data())}};
}

// Returns, for each of the 16 bytes at `at`, the buckets that admit it as
// byte k of a position.
inline uint8x16_t buckets(const unsigned char* at, const Tables& tables, std::size_t k) {
  const uint8x16_t bytes = vld1q_u8(at + k);
  return vandq_u8(vqtbl1q_u8(tables.low[k], vandq_u8(bytes, vdupq_n_u8(0x0f))),
                  vqtbl1q_u8(tables.high[k], vshrq_n_u8(bytes, 4)));
}

// Returns the buckets that admit each of the 16 positions at `at`.
inline uint8x16_t passed(const unsigned char* at, const Tables& tables) {
  return vandq_u8(vandq_u8(buckets(at, tables, 0), buckets(at, tables, 1)), buckets(at, tables, 2));
}

// Returns a mask of the lanes of `first` and then `second` that are not
// zero: bit j for lane j of `first`, bit 16 + j for lane j of `second`. Each
// lane keeps the bit of its place in its half of the vector, and pairwise
// additions of those disjoint bits narrow 32 lanes to 4 bytes.
inline std::uint32_t nonzero_lanes(uint8x16_t first, uint8x16_t second) {
  const uint8x16_t bits = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t pairs = vpaddq_u8(vandq_u8(vtstq_u8(first, first), bits), vandq_u8(vtstq_u8(second, second), bits));
  const uint8x16_t quads = vpaddq_u8(pairs, pairs);
  return vgetq_lane_u32(vreinterpretq_u32_u8(vpaddq_u8(quads, quads)), 0);
}

// Returns true when some lane of `first` or `second` is not zero: a
// saturating narrow of their OR keeps each nonzero pair of lanes nonzero.
inline bool any_lane(uint8x16_t first, uint8x16_t second) {
  return vget_lane_u64(vreinterpret_u64_u8(vqmovn_u16(vreinterpretq_u16_u8(vorrq_u8(first, second)))), 0) != 0;
}

}  // namespace neon

// Does what portable::filter_positions does for a text of at least
// FILTER_MIN_SIZE bytes: 32 positions at a time, as two vectors of 16, one
// table lookup per nibble and byte. Most blocks pass no position, which one
// test finds; only the others are turned into a mask of positions. The last
// block is moved back to end at the text's end, overlapping the one before
// it, so that it covers every position.
template <typename Visit>
bool filter_positions(const unsigned char* text, std::size_t size, const NibbleTables& low, const NibbleTables& high,
                      Visit visit) {
  constexpr std::size_t LANES = 32;
  const neon::Tables tables = neon::tables(low, high);
  // The start of the last block.
  const unsigned char* const end = text + size - FILTER_MIN_SIZE;
  for (const unsigned char* block = text;; block += LANES) {
    const bool last = block >= end;
    if (last) block = end;
    const uint8x16_t first = neon::passed(block, tables);
    const uint8x16_t second = neon::passed(block + 16, tables);
    if (neon::any_lane(first, second)) {
      for (std::uint32_t positions = neon::nonzero_lanes(first, second); positions != 0; positions &= positions - 1) {
        const auto at = static_cast<std::size_t>(block - text) + static_cast<std::size_t>(std::countr_zero(positions));
        if (visit(at)) return true;
      }
    }
    if (last) return false;
  }
}

}  // namespace talmaris::simd
