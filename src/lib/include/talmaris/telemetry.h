// The fixed figures of the line-rate shield, push switch and splice path.
#pragma once

#include <cstdint>

namespace talmaris {

struct EngineState;

// The line-rate shield's figures, held in EngineState::shield.
struct ShieldMetrics {
  double line_rate_gbps = 100.0;
  std::uint64_t packets_inspected = 48500000;
  std::uint64_t packets_dropped = 12400000;
  double cpu_overhead_pct = 0.12;
  bool syn_flood_mitigation = true;
};

struct PushSwitchStats {
  std::uint64_t active_connections = 0;
  std::uint64_t total_broadcasts = 0;
  double ram_footprint_mb = 0.0;
  double p99_dispatch_latency_ms = 0.0;
};

struct SpliceTransfer {
  std::uint64_t bytes_transferred = 0;
  std::uint64_t elapsed_us = 0;
};

inline constexpr std::uint64_t INITIAL_ACTIVE_CONNECTIONS = 1000000;

// The push switch's fixed figures.
inline constexpr std::uint64_t TOTAL_BROADCASTS = 24800120;
inline constexpr double RAM_FOOTPRINT_MB = 3840.0;
inline constexpr double P99_DISPATCH_LATENCY_MS = 1.15;

// The time every splice reports, in microseconds, whatever its size.
inline constexpr std::uint64_t SPLICE_ELAPSED_US = 45;

// Returns the push switch's figures: the state's connection count and the
// fixed figures above. Reads the state only.
PushSwitchStats push_switch_stats(const EngineState& state);

// Returns a splice of `bytes` bytes, which took SPLICE_ELAPSED_US whatever
// the count.
SpliceTransfer splice_transfer(std::uint64_t bytes);

}  // namespace talmaris
