#include "internal/lower_case.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/utypes.h>

#include <climits>
#include <new>
#include <stdexcept>

namespace talmaris {

bool is_ascii(std::string_view text) {
  // OR-ing whole bytes keeps the loop branch-free, so the compiler vectorises it.
  unsigned char seen = 0;
  for (char c : text) seen |= static_cast<unsigned char>(c);
  return seen < 0x80;
}

std::string lower_case_unicode(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) throw std::length_error("text too long to lower-case");
  std::string lowered;
  lowered.reserve(text.size());
  icu::StringByteSink<std::string> sink(&lowered);
  UErrorCode status = U_ZERO_ERROR;
  // The root locale "" gives the default mapping; a null locale would mean the
  // environment's locale and make the result depend on it.
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr,
                            status);
  if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
  if (U_FAILURE(status)) throw std::runtime_error(std::string("Unicode lower-casing failed: ") + u_errorName(status));
  return lowered;
}

std::string lower_case(std::string_view text) {
  if (!is_ascii(text)) return lower_case_unicode(text);
  std::string lowered(text);
  // Every byte is stored back, changed or not, so that the loop has no branch
  // and the compiler vectorises it.
  for (char& c : lowered) c = static_cast<char>(c + (c >= 'A' && c <= 'Z' ? 'a' - 'A' : 0));
  return lowered;
}

}  // namespace talmaris
