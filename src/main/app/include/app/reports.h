// The texts the program prints: banners and one report per subcommand. Each
// is built whole, every line ending in a line feed, so it can be written at
// once; a report that echoes a text of any size takes the text over as a
// piece of its own instead of copying it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/text_pieces.h"
#include "talmaris/bot_quarantine.h"
#include "talmaris/html_minifier.h"
#include "talmaris/neural_waf.h"
#include "talmaris/stream_segmenter.h"
#include "talmaris/telemetry.h"

namespace talmaris {

inline constexpr std::string_view SEPARATOR =
    "================================================================================";

std::string greeting_text();
std::string status_banner_text();
std::string mcp_ready_text();

std::string waf_report(const WafVerdict& verdict);
// Echoes the user agent and `ip` with control characters escaped.
TextPieces quarantine_report(BotVerdict verdict, std::string_view ip);
std::string ebpf_report(const ShieldMetrics& shield);
std::string websocket_report(const PushSwitchStats& stats);
std::string splice_report(const SpliceTransfer& transfer);
// Echoes the stream id with control characters escaped.
TextPieces stream_report(StreamPlaylist playlist);
// The minified text is the product and is printed as it is.
TextPieces minify_report(MinifyResult result);

// Appends `value` in plain decimal.
void append_uint(std::string& out, std::uint64_t value);
// Appends `value` in fixed-point form with `decimals` digits after the point,
// rounded to nearest.
void append_fixed(std::string& out, double value, int decimals);

}  // namespace talmaris
