// The fixed telemetry figures and the engine state they start from.
#include "talmaris/telemetry.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "talmaris/engine_state.h"

namespace talmaris {
namespace {

// Pins the figures a new `EngineState` holds and what the telemetry functions make of their input.
// `push_switch_stats` takes one count from the state and sets constants beside it, while
// `splice_transfer` needs no state and gives its argument back with a constant time. Both are run
// at zero and at the largest 64-bit value, where a narrowing or an addition would show.
TEST(EngineState, StartsWithTheFixedFiguresAndEmptyRecords) {
  const EngineState state;
  // The doubles are compared exactly, which holds because they are set figures and not results of
  // rounding arithmetic.
  EXPECT_EQ(state.shield.line_rate_gbps, 100.0);
  EXPECT_EQ(state.shield.packets_inspected, 48500000u);
  EXPECT_EQ(state.shield.packets_dropped, 12400000u);
  EXPECT_EQ(state.shield.cpu_overhead_pct, 0.12);
  EXPECT_TRUE(state.shield.syn_flood_mitigation);
  EXPECT_EQ(state.active_connections, 1000000u);
  EXPECT_TRUE(state.access_log.empty());
  EXPECT_TRUE(state.quarantine_table.empty());
  EXPECT_EQ(state.micro_cache.size(), 0u);
  EXPECT_TRUE(state.streams.empty());
}

TEST(PushSwitchStats, CopiesTheStatesConnectionCountBesideFixedFigures) {
  EngineState state;
  // The starting count, none, and the maximum: only the first result below may follow it.
  for (const std::uint64_t connections : {std::uint64_t{1000000}, std::uint64_t{0}, UINT64_MAX}) {
    state.active_connections = connections;
    const PushSwitchStats stats = push_switch_stats(state);
    EXPECT_EQ(stats.active_connections, connections);
    EXPECT_EQ(stats.total_broadcasts, 24800120u);
    EXPECT_EQ(stats.ram_footprint_mb, 3840.0);
    EXPECT_EQ(stats.p99_dispatch_latency_ms, 1.15);
  }
}

TEST(SpliceTransfer, PassesTheCountThroughAndTakes45Microseconds) {
  // Zero bytes take the same 45 as the maximum, so the time does not depend on the size.
  for (const std::uint64_t bytes : {std::uint64_t{0}, std::uint64_t{65536}, UINT64_MAX}) {
    const SpliceTransfer transfer = splice_transfer(bytes);
    EXPECT_EQ(transfer.bytes_transferred, bytes);
    EXPECT_EQ(transfer.elapsed_us, 45u);
  }
}

}  // namespace
}  // namespace talmaris
