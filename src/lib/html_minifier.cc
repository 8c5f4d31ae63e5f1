#include "talmaris/html_minifier.h"

#include <bit>

#include "line_feeds.h"  // the processor's feed_mask, from simd/<processor>/

namespace talmaris {

namespace {

// Returns the byte length of the White_Space character that `text` begins
// with, or 0. Only the encodings of White_Space characters are recognised, so
// any other byte sequence, well-formed or not, is never trimmed.
std::size_t leading_white_space(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  if (n == 0) return 0;
  if (s[0] < 0x80) return (s[0] >= 0x09 && s[0] <= 0x0d) || s[0] == 0x20 ? 1 : 0;
  if (s[0] == 0xc2) return n >= 2 && (s[1] == 0x85 || s[1] == 0xa0) ? 2 : 0;
  if (n < 3) return 0;
  if (s[0] == 0xe1) return s[1] == 0x9a && s[2] == 0x80 ? 3 : 0;  // U+1680
  if (s[0] == 0xe3) return s[1] == 0x80 && s[2] == 0x80 ? 3 : 0;  // U+3000
  if (s[0] != 0xe2) return 0;
  if (s[1] == 0x80) {  // U+2000-U+200A, U+2028, U+2029, U+202F
    return (s[2] >= 0x80 && s[2] <= 0x8a) || s[2] == 0xa8 || s[2] == 0xa9 || s[2] == 0xaf ? 3 : 0;
  }
  return s[1] == 0x81 && s[2] == 0x9f ? 3 : 0;  // U+205F
}

// Returns the byte length of the White_Space character that `text` ends with,
// or 0.
std::size_t trailing_white_space(std::string_view text) {
  const std::size_t n = text.size();
  if (n == 0) return 0;
  if (static_cast<unsigned char>(text[n - 1]) < 0x80) return leading_white_space(text.substr(n - 1));
  if (n >= 2 && leading_white_space(text.substr(n - 2)) == 2) return 2;
  if (n >= 3 && leading_white_space(text.substr(n - 3)) == 3) return 3;
  return 0;
}

bool is_ascii_white_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0d); }

// Returns the line [begin, end) without its leading and trailing White_Space.
// ASCII white space, by far the most common, is skipped inline.
std::string_view trim(const char* begin, const char* end) {
  for (;;) {
    while (begin < end && is_ascii_white_space(static_cast<unsigned char>(*begin))) ++begin;
    if (begin == end || static_cast<unsigned char>(*begin) < 0x80) break;
    const std::size_t length = leading_white_space(std::string_view(begin, static_cast<std::size_t>(end - begin)));
    if (length == 0) break;
    begin += length;
  }
  for (;;) {
    while (end > begin && is_ascii_white_space(static_cast<unsigned char>(end[-1]))) --end;
    if (end == begin || static_cast<unsigned char>(end[-1]) < 0x80) break;
    const std::size_t length = trailing_white_space(std::string_view(begin, static_cast<std::size_t>(end - begin)));
    if (length == 0) break;
    end -= length;
  }
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

}  // namespace

MinifyResult minify_html(std::string_view html) {
  // The kept lines are appended as they are found: line feeds are found 64
  // bytes at a time. A carriage return before a feed goes with the line;
  // trimming removes it anyway, since U+000D is White_Space. The output never
  // outgrows the input, so room for the input is reserved once; only the pages
  // the output fills are ever touched.
  MinifyResult result;
  std::string& out = result.minified;
  out.reserve(html.size());
  const auto keep = [&out](const char* begin, const char* end) {
    const std::string_view line = trim(begin, end);
    if (line.empty()) return;
    if (!out.empty()) out += ' ';
    out += line;
  };
  const char* const text = html.data();
  const std::size_t size = html.size();
  std::size_t line_start = 0;
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    for (std::uint64_t feeds = simd::feed_mask(text + i); feeds != 0; feeds &= feeds - 1) {
      const std::size_t feed = i + static_cast<std::size_t>(std::countr_zero(feeds));
      keep(text + line_start, text + feed);
      line_start = feed + 1;
    }
  }
  for (; i < size; ++i) {
    if (text[i] == '\n') {
      keep(text + line_start, text + i);
      line_start = i + 1;
    }
  }
  if (line_start < size) keep(text + line_start, text + size);

  result.input_size = html.size();
  result.minified_size = result.minified.size();
  return result;
}

}  // namespace talmaris
