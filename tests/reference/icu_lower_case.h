// ICU's full default lower-case mapping, the reference the tests and fuzz
// targets hold the engines' own fold against. Never linked into the program.
#pragma once

#include <unicode/ucasemap.h>
#include <unicode/utypes.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace talmaris::icu_reference {

// Returns the full default lower-case mapping of `text` (root locale ""; a
// null locale would follow the environment's). Ill-formed bytes pass through
// unchanged.
inline std::string icu_lower_case(std::string_view text) {
  static const std::unique_ptr<UCaseMap, void (*)(UCaseMap*)> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* opened = ucasemap_open("", 0, &status);
    if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
    return std::unique_ptr<UCaseMap, void (*)(UCaseMap*)>(opened, ucasemap_close);
  }();
  const auto length = static_cast<std::int32_t>(text.size());
  std::string lowered(text.size(), '\0');
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t needed = ucasemap_utf8ToLower(map.get(), lowered.data(), static_cast<std::int32_t>(lowered.size()),
                                             text.data(), length, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    lowered.resize(static_cast<std::size_t>(needed));
    status = U_ZERO_ERROR;
    needed = ucasemap_utf8ToLower(map.get(), lowered.data(), needed, text.data(), length, &status);
  }
  if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
  lowered.resize(static_cast<std::size_t>(needed));
  return lowered;
}

// Returns `text` with each maximal run of non-ASCII bytes replaced by one
// byte 0x80: what a search for ASCII patterns can tell apart.
inline std::string mark_non_ascii(std::string_view text) {
  std::string marked;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x80) {
      marked += c;
    } else if (marked.empty() || marked.back() != '\x80') {
      marked += '\x80';
    }
  }
  return marked;
}

}  // namespace talmaris::icu_reference
