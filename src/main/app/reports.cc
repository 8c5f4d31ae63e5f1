/*
 * Formats engine results and fixed banners as text for printing. The plain reports build one
 * string with append_uint and append_fixed, while those that echo caller text return TextPieces,
 * so a large text can be moved in between the surrounding lines. Nothing here prints or keeps
 * state: each function works only from its arguments and literals.
 */
#include "app/reports.h"

#include <charconv>
#include <utility>

#include "app/utf8.h"

namespace talmaris {

void append_uint(std::string& out, std::uint64_t value) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits, so it fits with room to spare.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  // std::to_chars writes no terminating zero, so the end pointer it returns marks where the digits
  // stop.
  out.append(digits, result.ptr);
}

void append_fixed(std::string& out, double value, int decimals) {
  // The largest double has 309 digits before the point; with a sign and the point that leaves 41
  // places for decimals. The reports ask for 1 or 2, so 1.4 with two decimals gives "1.40".
  char digits[352];  // room for any double in fixed form
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
  out.append(digits, result.ptr);
}

namespace {

// Appends `text` as escape_controls shows it: `text` itself, not a copy, when
// it has nothing to escape.
void append_escaped(TextPieces& out, std::string text) {
  // Scanning first avoids building a second string in the common case. An empty text passes the
  // scan and then adds no piece.
  if (prints_as_is(text)) {
    out.append(std::move(text));
  } else {
    // A line feed inside the text comes out as a backslash and an "n", so echoed input cannot
    // start a new line of the report.
    out.append(escape_controls(text));
  }
}

}  // namespace

std::string greeting_text() {
  return "Talmaris Autonomous Edge Proxy, Neural WAF & eBPF Defense (10-in-1)\n"
         "Run with --help for command listing or execute 'talmaris-vexholt demo' for live tests.\n";
}

std::string status_banner_text() {
  // The figures below are literal text, not read from any engine's state, so they change only by
  // editing them here.
  std::string out;
  out += SEPARATOR;
  out +=
      "\n   TALMARIS AUTONOMOUS EDGE PROXY, NEURAL WAF & eBPF DEFENSE (10-IN-1)\n"
      "   High-Performance Native Core | Zero Cloud Infrastructure Overhead\n";
  out += SEPARATOR;
  out +=
      "\n  Edge Security Status    : ACTIVE (Line-Rate eBPF Shield Enforced)\n"
      "  eBPF Processing Speed   : 100.0 Gbps (0.12% CPU Overhead)\n"
      "  WebSocket Scale         : 1,000,000 Concurrent Connections (<4GB RAM)\n"
      "  Neural WAF Latency      : <150 microseconds (AVX2 SIMD Sanitizer)\n";
  out += SEPARATOR;
  out += '\n';
  return out;
}

std::string mcp_ready_text() {
  // The line feed sits in an ordinary literal because a raw string would keep the backslash and
  // "n" as two characters.
  return R"({"jsonrpc":"2.0","method":"talmaris.vexholt.ready","params":{"status":"online"}})"
         "\n";
}

std::string waf_report(const WafVerdict& verdict) {
  std::string out;
  out += SEPARATOR;
  out += "\n  NEURAL WAF PACKET VERDICT\n";
  out += SEPARATOR;
  out += "\n  Decision                : ";
  out += verdict.blocked ? "[BLOCKED]" : "[ALLOWED]";
  out += "\n  Threat Score            : ";
  append_fixed(out, verdict.threat_score, 2);
  out += " / 1.00\n  Attack Classification   : ";
  out += verdict.classification;
  out += "\n  Prompt Injection        : ";
  out += verdict.prompt_injection ? "YES (QUARANTINED)" : "NO";
  out += "\n  Execution Latency       : ";
  append_uint(out, verdict.latency_us);
  out += " microseconds\n";
  out += SEPARATOR;
  out += '\n';
  return out;
}

// Takes the verdict by value so that its user agent can be moved into a piece. The address is only
// viewed, and its escaped form is copied into the first piece.
TextPieces quarantine_report(BotVerdict verdict, std::string_view ip) {
  TextPieces pieces;
  std::string head = "[AI BOT INTERCEPTOR] Status for IP ";
  head += escape_controls(ip);
  head += ":\n  Bot User-Agent : ";
  pieces.append(std::move(head));
  // Moves just this one member; the fingerprint, the flag and the toll rate read below stay
  // intact.
  append_escaped(pieces, std::move(verdict.user_agent));
  std::string out = "\n  JA4 Fingerprint: ";
  out += verdict.ja4_fingerprint;
  out += "\n  Quarantine Gate: ";
  out += verdict.quarantined ? "ACTIVE (HTTP 402 Paywall Enforced)" : "Clean";
  out += "\n  Micropayment   : Rs ";
  append_fixed(out, verdict.toll_rate, 2);
  out += " per 1k scraped tokens\n";
  pieces.append(std::move(out));
  return pieces;
}

std::string ebpf_report(const ShieldMetrics& shield) {
  std::string out = "[KERNEL eBPF/XDP TELEMETRY]\n  Line-Rate Bandwidth   : ";
  append_fixed(out, shield.line_rate_gbps, 1);
  out += " Gbps\n  Packets Inspected     : ";
  append_uint(out, shield.packets_inspected);
  out += "\n  Packets Dropped Kernel: ";
  append_uint(out, shield.packets_dropped);
  out += "\n  SYN-Flood Mitigation  : ";
  out += shield.syn_flood_mitigation ? "100% BLOCKED" : "Inactive";
  out += "\n  Kernel CPU Overhead   : ";
  append_fixed(out, shield.cpu_overhead_pct, 2);
  out += "%\n";
  return out;
}

std::string websocket_report(const PushSwitchStats& stats) {
  std::string out = "[MILLION-CONNECTION WEBSOCKET PUSH SWITCH]\n  Active Connections    : ";
  append_uint(out, stats.active_connections);
  out += "\n  Total Broadcasts      : ";
  append_uint(out, stats.total_broadcasts);
  out += "\n  RAM Footprint         : ";
  append_fixed(out, stats.ram_footprint_mb, 1);
  out += " MB\n  P99 Dispatch Latency  : ";
  append_fixed(out, stats.p99_dispatch_latency_ms, 2);
  out += " ms\n";
  return out;
}

std::string splice_report(const SpliceTransfer& transfer) {
  std::string out = "[ZERO-COPY TCP SPLICE] Transferred ";
  append_uint(out, transfer.bytes_transferred);
  out += " bytes in ";
  append_uint(out, transfer.elapsed_us);
  out += " microseconds via kernel bypass.\n";
  return out;
}

// The stream id becomes a piece of its own, moved when it needs no escaping, while the playlist
// text is copied into the closing piece as it stands.
TextPieces stream_report(StreamPlaylist playlist) {
  TextPieces pieces;
  // Stored as a view, which is allowed because a literal lives as long as the program.
  pieces.append_static("[VIDEO HLS SEGMENTER] Generated playlist for '");
  append_escaped(pieces, std::move(playlist.stream_id));
  std::string out = "':\n  Total Chunks: ";
  append_uint(out, playlist.total_chunks);
  out += "\n  Playlist Header:\n";
  out += playlist.playlist;
  out += '\n';
  pieces.append(std::move(out));
  return pieces;
}

// Both sizes become doubles before the division, since whole-number division would drop the
// fraction. For 40 bytes reduced to 37 the result is (1 - 37/40) * 100, printed as "7.5%
// reduction"; an output larger than its input gives a negative figure.
TextPieces minify_report(MinifyResult result) {
  // An empty input saves nothing; report 0.0 rather than divide zero by zero.
  const double reduction =
      result.input_size == 0
          ? 0.0
          : (1.0 - static_cast<double>(result.minified_size) / static_cast<double>(result.input_size)) * 100.0;
  std::string out = "[DYNAMIC HTML MINIFIER] ";
  append_uint(out, result.input_size);
  out += " bytes -> ";
  append_uint(out, result.minified_size);
  out += " bytes (";
  append_fixed(out, reduction, 1);
  out += "% reduction)\nOutput:\n";
  TextPieces pieces(std::move(out));
  // The page is moved in without escaping. If it is empty no piece is added, and the line feed
  // after it still ends the report.
  pieces.append(std::move(result.minified));
  pieces.append_static("\n");
  return pieces;
}

}  // namespace talmaris
