// Lower-casing's ICU on Windows: the system's icu.dll (Windows 10 version
// 1903 and later), loaded when a text first needs it. An import library
// would stop every run on a system without it; loaded late, only a run that
// lower-cases non-ASCII text needs it.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "internal/icu_case_map.h"

namespace talmaris::icu {

namespace {

constexpr std::string_view REQUIREMENT =
    "cannot lower-case non-ASCII text: it needs the system's icu.dll (Windows 10 version 1903 or later)";

template <typename Function>
void find(HMODULE library, const char* name, Function& function) {
  const FARPROC address = GetProcAddress(library, name);
  if (address == nullptr) throw std::runtime_error(std::string(REQUIREMENT) + ", whose " + name + " is missing");
  // Through void*: the exported address is typed as a function of no
  // arguments, and ICU's declaration is the one that holds.
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

CaseMapApi load() {
  // From the system directory only: a file of the same name beside the
  // program or in the working directory is never loaded in its place.
  const HMODULE library = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr) throw std::runtime_error(std::string(REQUIREMENT) + ", which this system lacks");
  CaseMapApi api{};
  find(library, "ucasemap_open", api.open);
  find(library, "ucasemap_utf8ToLower", api.utf8_to_lower);
  find(library, "ucasemap_close", api.close);
  find(library, "u_errorName", api.error_name);
  // The library stays loaded for the rest of the run.
  return api;
}

}  // namespace

const CaseMapApi& case_map_api() {
  static const CaseMapApi API = load();
  return API;
}

}  // namespace talmaris::icu
