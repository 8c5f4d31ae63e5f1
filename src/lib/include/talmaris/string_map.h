// A hash map keyed by owned byte strings that can be looked up by view.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace talmaris {

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Keys compare byte for byte: case, spaces and trailing characters all count.
template <typename Value>
using StringMap = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;

}  // namespace talmaris
