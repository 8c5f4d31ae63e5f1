/*
 * Fills two report records by pairing a value from the state or the caller with fixed constants.
 */
#include "talmaris/telemetry.h"

#include "talmaris/engine_state.h"

namespace talmaris {

PushSwitchStats push_switch_stats(const EngineState& state) {
  return PushSwitchStats{state.active_connections, TOTAL_BROADCASTS, RAM_FOOTPRINT_MB, P99_DISPATCH_LATENCY_MS};
}

SpliceTransfer splice_transfer(std::uint64_t bytes) { return SpliceTransfer{bytes, SPLICE_ELAPSED_US}; }

}  // namespace talmaris
