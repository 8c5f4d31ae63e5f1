/* A stand-in for the system's icu.dll, for testing under wine, which ships
 * none: a wine built-in library (winegcc) whose entry points call Debian's ICU
 * and compute nothing themselves, so that the program's own loading and
 * calling of icu.dll runs as it does on Windows. scripts/wine-run builds it
 * and installs it in its wine prefix. */
#include <unicode/ucasemap.h>
#include <unicode/utypes.h>
#include <windef.h>

UCaseMap* CDECL shim_ucasemap_open(const char* locale, uint32_t options, UErrorCode* status) {
  return ucasemap_open(locale, options, status);
}

void CDECL shim_ucasemap_close(UCaseMap* map) { ucasemap_close(map); }

int32_t CDECL shim_ucasemap_utf8ToLower(const UCaseMap* map, char* destination, int32_t capacity, const char* source,
                                        int32_t length, UErrorCode* status) {
  return ucasemap_utf8ToLower(map, destination, capacity, source, length, status);
}

const char* CDECL shim_u_errorName(UErrorCode status) { return u_errorName(status); }
