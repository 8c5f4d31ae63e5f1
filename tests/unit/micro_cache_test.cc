// The response micro-cache: 60-second freshness, origin called on misses only.
#include "talmaris/micro_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "talmaris/clock.h"

namespace talmaris {
namespace {

constexpr std::uint64_t NOW = 1'700'000'000;
constexpr std::string_view PATH = "/products/top";

// A cache whose origin counts its calls and numbers its payloads, so a test
// can tell a served entry from a fresh fetch.
class MicroCacheTest : public ::testing::Test {
 protected:
  // Every path goes through the same origin, so payload numbers run on across paths in the order
  // of the misses.
  CacheEvaluation at(std::uint64_t now, std::string_view path = PATH) { return cache_.evaluate(path, origin_, now); }

  // Gives 0 for an absent entry, so a missing entry fails the comparison with an expected expiry
  // instead of dereferencing null.
  std::uint64_t expires_at(std::string_view path = PATH) const {
    const CacheEntry* entry = cache_.find(path);
    return entry == nullptr ? 0 : entry->expires_at;
  }

  MicroCache cache_;
  int origin_calls_ = 0;
  // The counter is raised before it is used, so the first fetch yields "payload 1". The lambda
  // captures the fixture, and each test has a fresh one, so numbering restarts with every test.
  MicroCache::Origin origin_ = [this] { return "payload " + std::to_string(++origin_calls_); };
};

TEST_F(MicroCacheTest, FirstEvaluationIsAMissThatStoresTheOriginsPayload) {
  EXPECT_EQ(cache_.find(PATH), nullptr);
  const CacheEvaluation first = at(NOW);
  EXPECT_FALSE(first.hit);
  EXPECT_EQ(first.payload, "payload 1");
  EXPECT_EQ(origin_calls_, 1);
  ASSERT_NE(cache_.find(PATH), nullptr);
  EXPECT_EQ(cache_.find(PATH)->payload, "payload 1");
  EXPECT_EQ(expires_at(), NOW + MICRO_CACHE_TTL_SECS);
  EXPECT_EQ(MICRO_CACHE_TTL_SECS, 60u);
}

TEST_F(MicroCacheTest, ServesFromTToTPlus59AndRefreshesAtTPlus60) {
  at(NOW);
  // Hits do not extend the lifetime: the entry still expires at T + 60.
  for (std::uint64_t now = NOW; now < NOW + 60; ++now) {
    const CacheEvaluation hit = at(now);
    EXPECT_TRUE(hit.hit) << "at T+" << now - NOW;
    EXPECT_EQ(hit.payload, "payload 1");
  }
  EXPECT_EQ(origin_calls_, 1);
  EXPECT_EQ(expires_at(), NOW + 60);

  // Expiry is exclusive: the last hit is at T+59, and at T+60 the origin is called again. The new
  // lifetime counts from this refresh, hence T+120, and the entry is replaced under its key, so
  // the size stays 1.
  const CacheEvaluation refreshed = at(NOW + 60);
  EXPECT_FALSE(refreshed.hit);
  EXPECT_EQ(refreshed.payload, "payload 2");
  EXPECT_EQ(origin_calls_, 2);
  EXPECT_EQ(expires_at(), NOW + 120);
  EXPECT_EQ(at(NOW + 119).payload, "payload 2");
  EXPECT_EQ(cache_.size(), 1u);
}

TEST_F(MicroCacheTest, ClockMovingBackwardsKeepsTheEntryFresh) {
  at(NOW);
  // Readings earlier than the store time must still hit. An age taken as unsigned now minus NOW
  // would wrap to a huge value at NOW - 1 and look expired.
  for (const std::uint64_t now : {NOW - 1, NOW - 3600, std::uint64_t{0}}) {
    EXPECT_TRUE(at(now).hit) << "at " << now;
  }
  EXPECT_EQ(origin_calls_, 1);
  EXPECT_EQ(expires_at(), NOW + 60);
  EXPECT_FALSE(at(NOW + 60).hit);
}

// Near the end of the clock's range the expiry saturates instead of
// wrapping: the entry stays fresh to the last second the clock can count.
TEST_F(MicroCacheTest, ExpiryNearTheEndOfTheClockSaturates) {
  constexpr std::uint64_t LAST = std::numeric_limits<std::uint64_t>::max();
  EXPECT_FALSE(at(LAST - 10).hit);
  EXPECT_EQ(expires_at(), LAST);
  EXPECT_TRUE(at(LAST - 1).hit);
  EXPECT_EQ(origin_calls_, 1);
}

TEST_F(MicroCacheTest, KeysCompareByteForByte) {
  for (const std::string_view path : {"/products/top", "/products/top/", "/Products/top", "/products/top?x=1"}) {
    EXPECT_FALSE(at(NOW, path).hit) << path;
  }
  EXPECT_EQ(origin_calls_, 4);
  EXPECT_EQ(cache_.size(), 4u);
  // The path with the trailing slash was the second miss above, so its own entry holds "payload
  // 2". Getting another number would mean that keys were mixed up or the origin was called again.
  EXPECT_EQ(at(NOW + 1, "/products/top/").payload, "payload 2");
}

TEST_F(MicroCacheTest, ClockOverloadStoresOneReadingPlusSixty) {
  // The cache reads the real clock somewhere between these two readings, so its expiry can only be
  // bounded. If the second turns from 100 to 101 meanwhile, both 160 and 161 are right.
  const std::uint64_t before = system_utc_now().seconds;
  EXPECT_FALSE(cache_.evaluate(PATH, origin_, system_clock_reading).hit);
  const std::uint64_t after = system_utc_now().seconds;
  EXPECT_GE(expires_at(), before + 60);
  EXPECT_LE(expires_at(), after + 60);
  EXPECT_TRUE(cache_.evaluate(PATH, origin_, system_clock_reading).hit);
  EXPECT_EQ(origin_calls_, 1);
}

TEST_F(MicroCacheTest, ClockBefore1970StopsBeforeTheOrigin) {
  const Clock before_epoch = [] { return ClockReading{} - std::chrono::nanoseconds{1}; };
  // The clock has to be read before the origin is called or an entry stored, so the exception
  // leaves the call count and the cache at zero.
  EXPECT_THROW(cache_.evaluate(PATH, origin_, before_epoch), ClockBeforeEpoch);
  EXPECT_EQ(origin_calls_, 0);
  EXPECT_EQ(cache_.size(), 0u);
}

}  // namespace
}  // namespace talmaris
