#include "internal/lower_case.h"

#include <climits>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "internal/icu_case_map.h"

namespace talmaris {

namespace {

// ICU's case map for the root locale, opened on first use and kept for the
// run. The root locale "" gives the default mapping; a null locale would mean
// the environment's locale and make the result depend on it.
class RootCaseMap {
 public:
  RootCaseMap() : api_(icu::case_map_api()), map_(open(api_)) {}
  ~RootCaseMap() { api_.close(map_); }
  RootCaseMap(const RootCaseMap&) = delete;
  RootCaseMap& operator=(const RootCaseMap&) = delete;

  // Writes the lower-case form of `text` into `lowered`, sized to fit.
  void to_lower(std::string_view text, std::string& lowered) const {
    const auto length = static_cast<std::int32_t>(text.size());
    // Lower-casing seldom lengthens a text: one pass usually does, and a
    // second with the exact size ICU reported does when it does not.
    lowered.resize(text.size());
    icu::ErrorCode status = icu::ZERO_ERROR;
    std::int32_t needed = convert(text.data(), length, lowered, status);
    if (status == icu::BUFFER_OVERFLOW_ERROR) {
      lowered.resize(static_cast<std::size_t>(needed));
      status = icu::ZERO_ERROR;
      needed = convert(text.data(), length, lowered, status);
    }
    check(status);
    lowered.resize(static_cast<std::size_t>(needed));
  }

 private:
  std::int32_t convert(const char* text, std::int32_t length, std::string& lowered, icu::ErrorCode& status) const {
    return api_.utf8_to_lower(map_, lowered.data(), static_cast<std::int32_t>(lowered.size()), text, length, &status);
  }

  static icu::CaseMap* open(const icu::CaseMapApi& api) {
    icu::ErrorCode status = icu::ZERO_ERROR;
    icu::CaseMap* map = api.open("", 0, &status);
    check(api, status);
    // cppcheck takes the map for the address of `status`, which ICU only writes.
    // cppcheck-suppress returnDanglingLifetime
    return map;
  }

  void check(icu::ErrorCode status) const { check(api_, status); }

  static void check(const icu::CaseMapApi& api, icu::ErrorCode status) {
    if (status == icu::MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
    if (status > icu::ZERO_ERROR) {
      throw std::runtime_error(std::string("Unicode lower-casing failed: ") + api.error_name(status));
    }
  }

  const icu::CaseMapApi& api_;
  icu::CaseMap* map_;
};

const RootCaseMap& root_case_map() {
  static const RootCaseMap map;
  return map;
}

}  // namespace

bool is_ascii(std::string_view text) {
  // OR-ing whole bytes keeps the loop branch-free, so the compiler vectorises it.
  unsigned char seen = 0;
  for (char c : text) seen |= static_cast<unsigned char>(c);
  return seen < 0x80;
}

std::string lower_case_unicode(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) throw std::length_error("text too long to lower-case");
  std::string lowered;
  root_case_map().to_lower(text, lowered);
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
