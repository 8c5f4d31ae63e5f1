#include "talmaris/html_minifier.h"

#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace talmaris {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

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

// The bytes of a 64-byte block, as masks (bit i for byte i): its line feeds,
// and its bytes other than ASCII white space (U+0009 to U+000D, U+0020).
struct BlockMasks {
  std::uint64_t feeds;
  std::uint64_t non_blank;
};

BlockMasks block_masks(const char* at) {
#ifdef __SSE2__
  std::uint64_t feeds = 0;
  std::uint64_t blank = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
    const __m128i feed = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'));
    const __m128i space = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
    const __m128i from_tab = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));  // U+0009 to U+000D become 0 to 4
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(from_tab, _mm_set1_epi8(4)), from_tab);
    feeds |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(feed))} << (16 * k);
    blank |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_or_si128(space, control)))} << (16 * k);
  }
  return {feeds, ~blank};
#else
  BlockMasks masks{0, 0};
  for (std::size_t i = 0; i < 64; ++i) {
    const auto c = static_cast<unsigned char>(at[i]);
    masks.feeds |= std::uint64_t{c == '\n'} << i;
    masks.non_blank |= std::uint64_t{!is_ascii_white_space(c)} << i;
  }
  return masks;
#endif
}

// Whether `byte` may be the first byte of a White_Space character outside
// ASCII: the lead byte of U+0085, U+00A0, U+1680, U+2000 to U+205F or U+3000.
bool may_begin_white_space(unsigned char byte) { return byte == 0xc2 || byte == 0xe1 || byte == 0xe2 || byte == 0xe3; }

// Whether `byte` may be the last byte of a White_Space character outside
// ASCII (see leading_white_space).
bool may_end_white_space(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0x8a) || byte == 0x9f || byte == 0xa0 || byte == 0xa8 || byte == 0xa9 || byte == 0xaf;
}

// Calls `kept` with every line of `html` left non-empty by trimming, in
// order, as a view into `html`. A carriage return before a feed goes with the
// line; trimming removes it anyway, since U+000D is White_Space.
//
// The input is read 64 bytes at a time as masks; a line's first and last
// bytes other than ASCII white space come from the masks, without a loop per
// line. Only a line that begins or ends in a byte that may belong to a
// White_Space character outside ASCII is trimmed further, byte by byte.
template <typename Kept>
void for_each_kept_line(std::string_view html, Kept&& kept) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const char* const text = html.data();
  const std::size_t size = html.size();
  std::size_t first = kNone;  // the line's first and last non-blank bytes so far
  std::size_t last = kNone;
  const auto end_line = [&]() {
    if (first == kNone) return;
    // What lies outside [first, last] is ASCII white space already, so only
    // the ends themselves may still be trimmed.
    if (!may_begin_white_space(static_cast<unsigned char>(text[first])) &&
        !may_end_white_space(static_cast<unsigned char>(text[last]))) {
      kept(std::string_view(text + first, last + 1 - first));
    } else if (const std::string_view line = trim(text + first, text + last + 1); !line.empty()) {
      kept(line);
    }
  };
  const auto note = [&](std::size_t base, std::uint64_t non_blank) {
    if (non_blank == 0) return;
    if (first == kNone) first = base + static_cast<std::size_t>(std::countr_zero(non_blank));
    last = base + 63 - static_cast<std::size_t>(std::countl_zero(non_blank));
  };
  const auto scan = [&](std::size_t base, BlockMasks masks) {
    std::uint64_t rest = ~std::uint64_t{0};  // the bits not yet given to a line
    for (std::uint64_t feeds = masks.feeds; feeds != 0; feeds &= feeds - 1) {
      const auto feed = static_cast<unsigned>(std::countr_zero(feeds));
      note(base, masks.non_blank & rest & ((std::uint64_t{1} << feed) - 1));
      end_line();
      first = kNone;
      rest = ~((std::uint64_t{2} << feed) - 1);  // 0 after a feed in bit 63
    }
    note(base, masks.non_blank & rest);
  };

  std::size_t base = 0;
  for (; base + 64 <= size; base += 64) scan(base, block_masks(text + base));
  if (base < size) {
    // The last bytes, padded to a block; the padding belongs to no line.
    char tail[64] = {};
    std::memcpy(tail, text + base, size - base);
    BlockMasks masks = block_masks(tail);
    const std::uint64_t inside = (std::uint64_t{1} << (size - base)) - 1;
    masks.feeds &= inside;
    masks.non_blank &= inside;
    scan(base, masks);
  }
  end_line();
}

// Copies `length` bytes from `from` to `to`. A short copy is one fixed
// 32-byte move, without a branch on its length, when both sides have room for
// it: the bytes written past `length` are overwritten by what the caller
// writes next.
void copy_line(char* to, std::size_t to_room, const char* from, std::size_t from_room, std::size_t length) {
  constexpr std::size_t kWide = 32;
  if (length <= kWide && to_room >= kWide && from_room >= kWide) {
    std::memcpy(to, from, kWide);
  } else {
    std::memcpy(to, from, length);
  }
}

}  // namespace

MinifyResult minify_html(std::string_view html) {
  // Two passes over the lines, without storing them: the first sums the
  // output's size, so that it is allocated once at exactly that size, and the
  // second copies the kept lines into it.
  std::size_t output_size = 0;
  std::size_t lines = 0;
  for_each_kept_line(html, [&](std::string_view line) {
    output_size += line.size();
    ++lines;
  });
  if (lines > 1) output_size += lines - 1;

  MinifyResult result;
  result.minified.resize(output_size);
  char* const first = result.minified.data();
  char* const last = first + output_size;
  const char* const input_end = html.data() + html.size();
  char* out = first;
  for_each_kept_line(html, [&](std::string_view line) {
    if (out != first) *out++ = ' ';
    copy_line(out, static_cast<std::size_t>(last - out), line.data(), static_cast<std::size_t>(input_end - line.data()),
              line.size());
    out += line.size();
  });
  result.input_size = html.size();
  result.minified_size = result.minified.size();
  return result;
}

}  // namespace talmaris
