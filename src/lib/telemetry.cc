#include "talmaris/telemetry.h"

#include "talmaris/engine_state.h"

namespace talmaris {

PushSwitchStats push_switch_stats(const EngineState& state) {
  return PushSwitchStats{state.active_connections, 24800120, 3840.0, 1.15};
}

SpliceTransfer splice_transfer(std::uint64_t bytes) { return SpliceTransfer{bytes, 45}; }

}  // namespace talmaris
