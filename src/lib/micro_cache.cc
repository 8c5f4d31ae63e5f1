#include "talmaris/micro_cache.h"

#include "talmaris/clock.h"

namespace talmaris {

CacheEvaluation MicroCache::evaluate(std::string_view path, const Origin& origin, std::uint64_t now) {
  auto entry = entries_.find(path);
  if (entry != entries_.end() && now < entry->second.expires_at) {
    return CacheEvaluation{true, entry->second.payload};
  }
  std::string payload = origin();
  // A clock this close to the end of time would wrap; the entry then stays
  // fresh for as long as the clock can count.
  const std::uint64_t expires_at = now > UINT64_MAX - MICRO_CACHE_TTL_SECS ? UINT64_MAX : now + MICRO_CACHE_TTL_SECS;
  if (entry != entries_.end()) {
    entry->second = CacheEntry{payload, expires_at};
  } else {
    entries_.emplace(std::string(path), CacheEntry{payload, expires_at});
  }
  return CacheEvaluation{false, std::move(payload)};
}

CacheEvaluation MicroCache::evaluate(std::string_view path, const Origin& origin, Clock clock) {
  return evaluate(path, origin, utc_now(clock).seconds);
}

const CacheEntry* MicroCache::find(std::string_view path) const {
  auto entry = entries_.find(path);
  return entry == entries_.end() ? nullptr : &entry->second;
}

}  // namespace talmaris
