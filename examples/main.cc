/*
 * Prints the library version, then the results of three engine calls that take no EngineState.
 */
#include <iostream>

#include "talmaris/talmaris.h"

int main() {
  std::cout << "talmaris " << TALMARIS_VERSION_STRING << "\n";
  const talmaris::WafVerdict verdict = talmaris::NeuralWaf::inspect("../../etc/passwd", "Mozilla/5.0");
  // The parentheses are needed, since << binds tighter than ?:.
  std::cout << verdict.classification << (verdict.blocked ? ", blocked\n" : ", allowed\n");
  std::cout << talmaris::minify_html("<p>\n  Hello\n</p>").minified << "\n";
  std::cout << talmaris::provision_certificate("edge.example.com") << "\n";
}
