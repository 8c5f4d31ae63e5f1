// The response micro-cache.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "talmaris/clock.h"
#include "talmaris/string_map.h"

namespace talmaris {

inline constexpr std::uint64_t MICRO_CACHE_TTL_SECS = 60;

struct CacheEntry {
  std::string payload;
  std::uint64_t expires_at = 0;  // first Unix second at which the entry is stale
};

struct CacheEvaluation {
  bool hit = false;
  std::string payload;  // a copy, independent of the cache
};

// Response payloads keyed by request path (compared byte for byte), each
// fresh for MICRO_CACHE_TTL_SECS seconds from when it was stored. No size
// limit, no eviction; a stale entry is treated exactly like a missing one.
class MicroCache {
 public:
  using Origin = std::function<std::string()>;

  // Serves `path` at Unix second `now`: a fresh entry is a hit and is left as
  // it is (a hit does not extend its lifetime); otherwise `origin` is called
  // once and its payload stored with expires_at = now + MICRO_CACHE_TTL_SECS
  // (at most UINT64_MAX, so that near the end of the clock's range the entry
  // stays fresh to its last second) and returned as a miss. `origin` is
  // called only on a miss.
  CacheEvaluation evaluate(std::string_view path, const Origin& origin, std::uint64_t now);

  // The same, reading `clock` once, before anything else (ClockBeforeEpoch
  // if it reads a time before 1970).
  CacheEvaluation evaluate(std::string_view path, const Origin& origin, Clock clock);

  // Returns the entry for `path`, fresh or not, or nullptr.
  const CacheEntry* find(std::string_view path) const;

  std::size_t size() const { return entries_.size(); }

 private:
  StringMap<CacheEntry> entries_;
};

}  // namespace talmaris
