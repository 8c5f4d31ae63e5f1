// Lower-casing. The ASCII shortcut and the general Unicode path give the same
// bytes on every input; on valid UTF-8 the result is valid UTF-8, and an
// all-ASCII input maps letter by letter to an all-ASCII result of the same
// length. is_ascii agrees with a byte-by-byte test.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "internal/lower_case.h"

namespace {

using namespace talmaris;
using namespace talmaris::fuzz;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = as_text(data, size);
  const bool ascii =
      std::all_of(input.begin(), input.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  FUZZ_CHECK(is_ascii(input) == ascii);

  const std::string fast = lower_case(input);
  const std::string full = lower_case_unicode(input);
  FUZZ_CHECK(fast == full, printable(input) + ": " + printable(fast) + " against " + printable(full));
  if (ascii) {
    FUZZ_CHECK(full.size() == input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
      const char c = input[i];
      FUZZ_CHECK(full[i] == (c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c), printable(input));
    }
  }
  if (well_formed_utf8(input)) FUZZ_CHECK(well_formed_utf8(full), printable(input) + " gave " + printable(full));
  return 0;
}
