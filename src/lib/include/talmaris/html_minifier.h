// The HTML whitespace minifier.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talmaris {

// `minified_size` never exceeds `input_size`; both count bytes.
struct MinifyResult {
  std::string minified;
  std::uint64_t input_size = 0;
  std::uint64_t minified_size = 0;
};

// Compacts `html` line by line: splits at every line feed (a carriage return
// right before a line feed goes with it; a lone carriage return does not end a
// line), trims Unicode White_Space from both ends of each line, drops the
// lines left empty and joins the rest with single spaces. Nothing inside a
// line changes and no markup is parsed. Pure.
MinifyResult minify_html(std::string_view html);

}  // namespace talmaris
