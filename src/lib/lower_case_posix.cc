// Lower-casing's ICU on Linux: the ICU library linked into the program.
#include <unicode/ucasemap.h>
#include <unicode/utypes.h>

#include "internal/icu_case_map.h"

namespace talmaris::icu {

namespace {

// ICU's own functions, adapted to the declarations both platforms share: the
// error code crosses as its integer value.
CaseMap* open(const char* locale, std::uint32_t options, ErrorCode* status) {
  auto code = static_cast<UErrorCode>(*status);
  UCaseMap* map = ucasemap_open(locale, options, &code);
  *status = code;
  return reinterpret_cast<CaseMap*>(map);
}

std::int32_t utf8_to_lower(const CaseMap* map, char* destination, std::int32_t capacity, const char* source,
                           std::int32_t length, ErrorCode* status) {
  auto code = static_cast<UErrorCode>(*status);
  const std::int32_t written =
      ucasemap_utf8ToLower(reinterpret_cast<const UCaseMap*>(map), destination, capacity, source, length, &code);
  *status = code;
  return written;
}

void close(CaseMap* map) { ucasemap_close(reinterpret_cast<UCaseMap*>(map)); }

const char* error_name(ErrorCode status) { return u_errorName(static_cast<UErrorCode>(status)); }

}  // namespace

const CaseMapApi& case_map_api() {
  static constexpr CaseMapApi API{&open, &utf8_to_lower, &close, &error_name};
  return API;
}

}  // namespace talmaris::icu
