// The HTML minifier. On any bytes: the sizes are the byte lengths of input
// and output, the output is no longer than the input, minifying the output
// again changes nothing, and the output equals the pieces found here by a
// plain reading of the rules (lines split at line feeds, each trimmed of the
// characters with the White_Space property, empty ones dropped) joined by
// single spaces, so no kept piece starts or ends with White_Space. Bytes that
// are not well-formed UTF-8 are characters of no property: never trimmed.
// Valid UTF-8 in gives valid UTF-8 out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "talmaris/html_minifier.h"

namespace {

using namespace talmaris;
using namespace talmaris::fuzz;

// The Unicode White_Space code points, listed rather than ranged so that the
// list can be compared with the standard's by eye.
bool reference_white_space(char32_t c) {
  constexpr char32_t WHITE_SPACE[] = {0x09,   0x0a,   0x0b,   0x0c,   0x0d,   0x20,   0x85,   0xa0,   0x1680,
                                      0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                                      0x2009, 0x200a, 0x2028, 0x2029, 0x202f, 0x205f, 0x3000};
  for (char32_t w : WHITE_SPACE) {
    if (c == w) return true;
  }
  return false;
}

// Appends the kept pieces of `text` to `out`, each trimmed of White_Space
// characters and joined to the one before by a space. A character is a
// well-formed sequence, or a single byte that starts none (which is never
// White_Space); a line's piece runs from its first character that is not
// White_Space to the end of its last. No sequence holds a line feed, so one
// decoded across the line's end is the one decoded within it.
void append_reference_pieces(std::string& out, std::string_view text) {
  const char* at = text.data();
  const char* const stop = at + text.size();
  while (at < stop) {
    const char* begin = nullptr;
    const char* end = nullptr;
    while (at < stop && *at != '\n') {
      const std::optional<Decoded> next = decode_utf8({at, static_cast<std::size_t>(stop - at)});
      const std::size_t length = next ? next->length : 1;
      if (!next || !reference_white_space(next->code_point)) {
        if (begin == nullptr) begin = at;
        end = at + length;
      }
      at += length;
    }
    ++at;  // past the line feed, or the end
    if (begin == nullptr) continue;
    if (!out.empty()) out += ' ';
    out.append(begin, end);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = as_text(data, size);
  const MinifyResult result = minify_html(input);
  FUZZ_CHECK(result.input_size == input.size());
  FUZZ_CHECK(result.minified_size == result.minified.size());
  FUZZ_CHECK(result.minified_size <= result.input_size);
  const MinifyResult again = minify_html(result.minified);
  FUZZ_CHECK(again.minified == result.minified, printable(result.minified) + " became " + printable(again.minified));

  std::string expected;
  expected.reserve(input.size());
  append_reference_pieces(expected, input);
  FUZZ_CHECK(result.minified == expected, printable(input) + " gave " + printable(result.minified));
  if (well_formed_utf8(input)) FUZZ_CHECK(well_formed_utf8(result.minified), printable(result.minified));
  return 0;
}
