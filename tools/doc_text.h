// What the manual page and the completion generators share: the spellings of
// options and help requests as the grammar defines them, and file output.
#pragma once

#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"

namespace talmaris::docs {

// Returns the pieces joined. Appending, unlike a chain of operator+, gives
// GCC 12 no false -Wrestrict at -O3.
inline std::string cat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view piece : pieces) out += piece;
  return out;
}

inline std::string short_flag(const cli::OptionDefinition& option) { return std::string{'-', option.short_name}; }
inline std::string long_flag(const cli::OptionDefinition& option) { return "--" + std::string(option.long_name); }

// Returns `text` inside single quotes for a POSIX shell, bash or zsh.
inline std::string single_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Returns the words that request help after `definition`'s name: -h and
// --help, or --help alone where an option owns -h.
inline std::vector<std::string> help_flags(const cli::SubcommandDefinition& definition) {
  if (cli::short_help_owner(definition) == nullptr) return {"-h", "--help"};
  return {"--help"};
}

// Writes `text` to `path`, replacing it. Throws when it cannot.
inline void write_file(const std::string& path, std::string_view text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace talmaris::docs
