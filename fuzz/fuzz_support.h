// Shared helpers of the fuzz targets: a check that stops the run, and small
// reference routines written independently of the code under test, so that a
// target can compare the program's answer with a second one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// AddressSanitizer's defaults for every fuzz program (the environment's
// ASAN_OPTIONS still override them): a 16 MB quarantine of freed memory
// rather than 256 MB, which still holds what one input frees many times over,
// and spares a short run the page faults of filling the larger one, about a
// third of CI's minute. Each target is one translation unit, so this is
// defined once in each program; builds without AddressSanitizer never call it.
extern "C" const char* __asan_default_options() {  // NOLINT(bugprone-reserved-identifier)
  return "quarantine_size_mb=16";
}

namespace talmaris::fuzz {

// Stops the run, naming the broken invariant. Works the same under libFuzzer,
// which records the input, and under the replay program, which names the file.
[[noreturn]] inline void fail(const char* file, int line, const char* condition, std::string_view detail) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
  if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

#define FUZZ_CHECK(condition, ...)                                                                      \
  do {                                                                                                  \
    if (!(condition)) ::talmaris::fuzz::fail(__FILE__, __LINE__, #condition, std::string(__VA_ARGS__)); \
  } while (false)

// The longest input most targets read: their engines work a character, or a
// block of 32 or 64 bytes, at a time, so a longer text only repeats what
// shorter ones reach, and takes the seconds from them.
inline constexpr std::size_t LONGEST_TEXT = 1024;

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Splits `text` at every NUL byte; n NULs give n + 1 parts (an empty input
// gives one empty part).
inline std::vector<std::string_view> split_at_nul(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t nul = text.find('\0');
    parts.push_back(text.substr(0, nul));
    if (nul == std::string_view::npos) return parts;
    text.remove_prefix(nul + 1);
  }
}

// Reads the input a byte or a few at a time, then zeros once it runs out.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  unsigned char next() {
    if (data_.empty()) return 0;
    const auto byte = static_cast<unsigned char>(data_[0]);
    data_.remove_prefix(1);
    return byte;
  }
  // The next eight bytes as one number, the first the most significant.
  std::uint64_t next_u64() {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = value << 8 | next();
    return value;
  }
  // The next `count` bytes, or as many as are left.
  std::string_view take(std::size_t count) {
    const std::string_view part = data_.substr(0, count);
    data_.remove_prefix(part.size());
    return part;
  }
  // What is left.
  std::string_view rest() const { return data_; }

 private:
  std::string_view data_;
};

// Decodes the UTF-8 sequence at the start of `text` by the table of
// well-formed byte sequences: returns the code point and its length, or
// nothing when the bytes there are not a well-formed sequence.
struct Decoded {
  char32_t code_point;
  std::size_t length;
};
inline std::optional<Decoded> decode_utf8(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(0);
  if (b0 <= 0x7f) return Decoded{b0, 1};
  struct Row {
    unsigned char lead_low, lead_high, second_low, second_high;
    std::size_t length;
  };
  static constexpr Row ROWS[] = {
      {0xc2, 0xdf, 0x80, 0xbf, 2}, {0xe0, 0xe0, 0xa0, 0xbf, 3}, {0xe1, 0xec, 0x80, 0xbf, 3},
      {0xed, 0xed, 0x80, 0x9f, 3}, {0xee, 0xef, 0x80, 0xbf, 3}, {0xf0, 0xf0, 0x90, 0xbf, 4},
      {0xf1, 0xf3, 0x80, 0xbf, 4}, {0xf4, 0xf4, 0x80, 0x8f, 4},
  };
  for (const Row& row : ROWS) {
    if (b0 < row.lead_low || b0 > row.lead_high) continue;
    if (text.size() < row.length || byte(1) < row.second_low || byte(1) > row.second_high) return std::nullopt;
    char32_t value = b0 & (row.length == 2 ? 0x1f : row.length == 3 ? 0x0f : 0x07);
    for (std::size_t i = 1; i < row.length; ++i) {
      if (i > 1 && (byte(i) < 0x80 || byte(i) > 0xbf)) return std::nullopt;
      value = (value << 6) | (byte(i) & 0x3f);
    }
    return Decoded{value, row.length};
  }
  return std::nullopt;
}

// Calls `visit` with each code point of `text` in order, decoding in place;
// returns false at the first ill-formed sequence, true when `text` is all
// well-formed UTF-8.
template <typename Visit>
bool for_each_code_point(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte < 0x80) {
      visit(char32_t{byte});
      text.remove_prefix(1);
      continue;
    }
    const std::optional<Decoded> next = decode_utf8(text);
    if (!next) return false;
    visit(next->code_point);
    text.remove_prefix(next->length);
  }
  return true;
}

inline bool well_formed_utf8(std::string_view text) {
  return for_each_code_point(text, [](char32_t) {});
}

// True for the control characters, U+0000 to U+001F and U+007F to U+009F.
inline bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// True when `text` is well-formed UTF-8 holding no control character other
// than tab and line feed; counts its line feeds into `line_feeds` when given.
inline bool clean_text(std::string_view text, std::size_t* line_feeds = nullptr) {
  std::size_t feeds = 0;
  bool stray = false;
  const bool valid = for_each_code_point(text, [&](char32_t c) {
    if (c == U'\n') {
      ++feeds;
    } else if (c != U'\t' && is_control(c)) {
      stray = true;
    }
  });
  if (line_feeds != nullptr) *line_feeds = feeds;
  return valid && !stray;
}

// Returns `text` with every byte outside printable ASCII shown as \xXX, for
// messages about a broken invariant.
inline std::string printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", byte);
      out += buffer;
    }
  }
  return out;
}

// Returns `bytes` in lower-case hexadecimal, high nibble first, written here
// rather than by the library, whose form the targets hold against it.
inline std::string hex_of(std::span<const std::uint8_t> bytes) {
  constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t byte : bytes) {
    out += DIGITS[byte >> 4];
    out += DIGITS[byte & 15];
  }
  return out;
}

}  // namespace talmaris::fuzz
