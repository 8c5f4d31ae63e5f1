// The pattern search's position filter on a processor without vector code
// here: none is used, since trying each position exactly is faster one
// position at a time than filtering it first; the portable filter stands in
// for the name.
#pragma once

#include <cstddef>

#include "simd/portable/pattern_filter.h"

namespace talmaris::simd {

// Returns false: the search does not filter.
constexpr bool filter_uses_vector_code() { return false; }

// The fewest bytes that hold a position.
inline constexpr std::size_t FILTER_MIN_SIZE = 3;

using portable::filter_positions;

}  // namespace talmaris::simd
