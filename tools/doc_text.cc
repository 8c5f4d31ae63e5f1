/*
 * Spells options and help requests as they are typed on the command line, quotes text for shells,
 * and writes finished output in one call that reports failure by throwing.
 */
#include "doc_text.h"

#include <fstream>
#include <stdexcept>

#include "app/utf8.h"

namespace talmaris::docs {

std::string cat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view piece : pieces) out += piece;
  return out;
}

std::string short_flag(const cli::OptionDefinition& option) { return std::string{'-', option.short_name}; }
std::string long_flag(const cli::OptionDefinition& option) { return "--" + std::string(option.long_name); }

std::string single_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // No escape works inside single quotes, so this closes the string, adds an escaped quote and
      // reopens it: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::vector<std::string> help_flags(const cli::SubcommandDefinition& definition) {
  if (cli::short_help_owner(definition) == nullptr) return {"-h", "--help"};
  return {"--help"};
}

std::string default_description(const cli::OptionDefinition& option) {
  return "default: " + escape_controls(option.default_value);
}

void write_file(const std::string& path, std::string_view text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  // Closing flushes the buffer, so a late write error reaches the check below, as does a failed
  // open.
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace talmaris::docs
