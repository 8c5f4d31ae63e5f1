// The minifier's line-feed mask on a processor without vector code here:
// the portable one.
#pragma once

#include "simd/portable/line_feeds.h"

namespace talmaris::simd {

// Returns false: feed_mask is the portable loop.
constexpr bool feed_mask_uses_vector_code() { return false; }

using portable::feed_mask;

}  // namespace talmaris::simd
