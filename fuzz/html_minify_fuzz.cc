// The HTML minifier. On any bytes: the sizes are the byte lengths of input
// and output, the output is no longer than the input, minifying the output
// again changes nothing, and the output equals the pieces found here by a
// plain reading of the rules (lines split at line feeds, each trimmed of the
// characters with the White_Space property, empty ones dropped) joined by
// single spaces, so no kept piece starts or ends with White_Space. Bytes that
// are not well-formed UTF-8 are characters of no property: never trimmed.
// Valid UTF-8 in gives valid UTF-8 out.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// One character of the input: a well-formed sequence, or a single byte that
// starts none (which is never White_Space).
struct Unit {
  std::string_view bytes;
  bool white_space;
};

// The kept pieces of `text`, each trimmed of White_Space characters.
std::vector<std::string_view> reference_pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
    std::vector<Unit> units;
    for (std::string_view rest = line; !rest.empty();) {
      const std::optional<Decoded> next = decode_utf8(rest);
      const std::size_t length = next ? next->length : 1;
      units.push_back({rest.substr(0, length), next && reference_white_space(next->code_point)});
      rest.remove_prefix(length);
    }
    std::size_t first = 0, last = units.size();
    while (first < last && units[first].white_space) ++first;
    while (last > first && units[last - 1].white_space) --last;
    if (first == last) continue;
    const char* begin = units[first].bytes.data();
    const char* end = units[last - 1].bytes.data() + units[last - 1].bytes.size();
    pieces.emplace_back(begin, static_cast<std::size_t>(end - begin));
  }
  return pieces;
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
  for (std::string_view piece : reference_pieces(input)) {
    if (!expected.empty()) expected += ' ';
    expected += piece;
  }
  FUZZ_CHECK(result.minified == expected, printable(input) + " gave " + printable(result.minified));
  if (well_formed_utf8(input)) FUZZ_CHECK(well_formed_utf8(result.minified), printable(result.minified));
  return 0;
}
