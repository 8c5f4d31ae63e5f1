// The minifier's line-feed mask in plain C++: the reference every
// processor's vector mask is tested against.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talmaris::simd::portable {

// Returns a mask of the line feeds among the 64 bytes at `at`: bit i for
// byte i. The contract of every processor's feed_mask.
inline std::uint64_t feed_mask(const char* at) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < 64; ++i) mask |= std::uint64_t{at[i] == '\n'} << i;
  return mask;
}

}  // namespace talmaris::simd::portable
