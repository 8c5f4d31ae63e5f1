// The pattern search's position filter in plain C++: the reference every
// processor's vector filter is tested against.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace talmaris::simd {

// The filter's tables: bit b of low[k][n] (high[k][n]) says that bucket b
// admits n as the low (high) nibble of byte k of a position. A position
// passes when some bucket admits both nibbles of all three of its bytes.
using NibbleTables = std::array<std::array<std::uint8_t, 16>, 3>;

namespace portable {

// Returns the buckets that admit the position whose first byte is at `at`.
inline std::uint8_t buckets_at(const unsigned char* at, const NibbleTables& low, const NibbleTables& high) {
  unsigned buckets = 0xff;
  for (std::size_t k = 0; k < 3; ++k) buckets &= low[k][at[k] & 15U] & high[k][at[k] >> 4U];
  return static_cast<std::uint8_t>(buckets);
}

// The contract of every processor's filter_positions: calls visit(at) for
// each position of `text` that passes (at + 3 <= size, so that its three
// bytes are in the text), in increasing order; the vector versions may visit
// a few positions near the end twice, since their last block is moved back
// to end at the text's end. Returns true as soon as a visit returns true (the
// search may stop), false when every position has been tried.
template <typename Visit>
bool filter_positions(const unsigned char* text, std::size_t size, const NibbleTables& low, const NibbleTables& high,
                      Visit visit) {
  for (std::size_t at = 0; at + 3 <= size; ++at) {
    if (buckets_at(text + at, low, high) != 0 && visit(at)) return true;
  }
  return false;
}

}  // namespace portable
}  // namespace talmaris::simd
