// The program's only way to the console: whole texts, one locked write each.
#pragma once

#include <stdexcept>
#include <string_view>

#include "app/text_pieces.h"

namespace talmaris {

// Thrown when standard output cannot be written; what() names standard
// output and the system error.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the pieces of `text` in order, as one text, to standard output in
// one write while holding the process-wide output lock. Throws OutputError
// when the write fails; what was written before stays written.
void print(const TextPieces& text);

// Writes `text` to standard error; failures are ignored, since there is
// nowhere left to report them.
void print_error(std::string_view text);

}  // namespace talmaris
