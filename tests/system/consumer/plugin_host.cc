// Calls the engines through the plugin; prints "ok" and exits 0 when the
// verdicts are the expected ones.
#include <cstdio>
#include <string>

#include "plugin.h"

int main() {
  const std::string attack = plugin_verdict("../../etc/passwd");
  const std::string clean = plugin_verdict("hello");
  if (attack != "Path Traversal Attack, blocked" || clean != "Clean Traffic, allowed") {
    std::fprintf(stderr, "plugin_host: got '%s' and '%s'\n", attack.c_str(), clean.c_str());
    return 1;
  }
  std::puts("ok");
  return 0;
}
