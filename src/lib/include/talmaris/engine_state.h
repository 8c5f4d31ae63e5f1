// The engines' shared state for one run.
#pragma once

#include <cstdint>
#include <vector>

#include "talmaris/access_log_vault.h"
#include "talmaris/bot_quarantine.h"
#include "talmaris/micro_cache.h"
#include "talmaris/stream_segmenter.h"
#include "talmaris/string_map.h"
#include "talmaris/telemetry.h"

namespace talmaris {

// Constructed once per run with the values below and lent to one engine call
// at a time, so it has no lock. Maps compare keys byte for byte and nothing
// iterates them. Nothing in it is written out.
struct EngineState {
  std::vector<AccessLogEntry> access_log;
  ShieldMetrics shield;
  StringMap<BotVerdict> quarantine_table;
  MicroCache micro_cache;
  StringMap<StreamPlaylist> streams;
  std::uint64_t active_connections = INITIAL_ACTIVE_CONNECTIONS;
};

}  // namespace talmaris
