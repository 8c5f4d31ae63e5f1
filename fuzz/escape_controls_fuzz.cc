// The escaping of echoed values. Whatever the bytes (up to LONGEST_TEXT of
// them), escape_controls gives valid UTF-8 holding no control character other
// than tab, and leaves text that needs no escaping unchanged; is_valid_utf8
// agrees with the table of well-formed sequences. The reports that echo input
// (the crawler gate's and the segmenter's) keep their exact line count and
// carry no control character other than tab and their own line feeds, and the
// segmenter's counts the whole chunks of its stream, at least one.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/reports.h"
#include "app/utf8.h"
#include "fuzz_support.h"
#include "talmaris/bot_quarantine.h"
#include "talmaris/engine_state.h"
#include "talmaris/stream_segmenter.h"

namespace {

using namespace talmaris;
using namespace talmaris::fuzz;

// True when `text` is valid UTF-8 whose only control characters are tabs and
// the line feeds that end its `lines` lines.
bool report_is_clean(std::string_view text, std::size_t lines) {
  std::size_t feeds = 0;
  return clean_text(text, &feeds) && feeds == lines && text.ends_with('\n');
}

// True when `text` is well-formed UTF-8 without a control character other
// than tab, which needs no escaping.
bool plain_text(std::string_view text) {
  bool control = false;
  return for_each_code_point(text, [&](char32_t c) { control = control || (is_control(c) && c != U'\t'); }) && !control;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > LONGEST_TEXT) return 0;
  const std::string_view input = as_text(data, size);
  FUZZ_CHECK(is_valid_utf8(input) == well_formed_utf8(input), printable(input));

  const std::string escaped = escape_controls(input);
  FUZZ_CHECK(plain_text(escaped), printable(input) + " gave " + printable(escaped));
  if (plain_text(input)) FUZZ_CHECK(escaped == input, printable(input) + " gave " + printable(escaped));

  // The same bytes as user agent, IP and stream id (split at the first NUL),
  // the stream as many seconds long as the IP has bytes, so that short IPs
  // give streams shorter than a chunk.
  const std::size_t nul = input.find('\0');
  const std::string_view first = input.substr(0, nul);
  const std::string_view second = nul == std::string_view::npos ? input : input.substr(nul + 1);
  EngineState state;
  const std::string quarantine = quarantine_report(BotQuarantine::intercept(state, first, second), second).joined();
  FUZZ_CHECK(report_is_clean(quarantine, 5), printable(quarantine));
  const std::string stream = stream_report(segment_stream(state, first, second.size())).joined();
  FUZZ_CHECK(report_is_clean(stream, 11), printable(stream));
  const std::uint64_t chunks = std::max<std::uint64_t>(1, second.size() / 6);
  FUZZ_CHECK(stream.find("\n  Total Chunks: " + std::to_string(chunks) + "\n") != std::string::npos, printable(stream));
  return 0;
}
