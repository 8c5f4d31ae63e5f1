// The plugin's interface: nothing of the engine library shows through it.
#pragma once

#include <string>
#include <string_view>

// Returns the request filter's classification of `payload`, then ", blocked"
// or ", allowed".
std::string plugin_verdict(std::string_view payload);
