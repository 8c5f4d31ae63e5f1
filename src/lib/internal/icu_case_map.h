// The part of ICU's C case-mapping API that lower-casing calls, reached the
// way the platform provides ICU: linked on Linux, the system's icu.dll on
// Windows. Declared here rather than taken from ICU's headers, which Windows
// does not ship; the types match ICU's C declarations.
#pragma once

#include <cstdint>

namespace talmaris::icu {

// ICU's UCaseMap, opaque.
struct CaseMap;

// ICU's UErrorCode: zero is success, a positive value a failure, a negative
// value a warning.
using ErrorCode = int;

inline constexpr ErrorCode ZERO_ERROR = 0;
inline constexpr ErrorCode MEMORY_ALLOCATION_ERROR = 7;
inline constexpr ErrorCode BUFFER_OVERFLOW_ERROR = 15;

// ucasemap_open, ucasemap_utf8ToLower, ucasemap_close and u_errorName, with
// ICU's contracts.
struct CaseMapApi {
  CaseMap* (*open)(const char* locale, std::uint32_t options, ErrorCode* status);
  std::int32_t (*utf8_to_lower)(const CaseMap* map, char* destination, std::int32_t capacity, const char* source,
                                std::int32_t length, ErrorCode* status);
  void (*close)(CaseMap* map);
  const char* (*error_name)(ErrorCode status);
};

// Returns the API, reaching ICU on first use. Throws std::runtime_error, with
// a message naming what the program needs, when this system has no usable
// ICU; the next call tries again.
const CaseMapApi& case_map_api();

}  // namespace talmaris::icu
