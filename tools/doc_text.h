// What the manual page and the completion generators share: the spellings of
// options and help requests as the grammar defines them, and file output.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"

namespace talmaris::docs {

// Returns the pieces joined. Appending, unlike a chain of operator+, gives
// GCC 12 no false -Wrestrict at -O3.
std::string cat(std::initializer_list<std::string_view> pieces);

std::string short_flag(const cli::OptionDefinition& option);
std::string long_flag(const cli::OptionDefinition& option);

// Returns `text` inside single quotes for a POSIX shell, bash or zsh.
std::string single_quoted(std::string_view text);

// Returns the words that request help after `definition`'s name: -h and
// --help, or --help alone where an option owns -h.
std::vector<std::string> help_flags(const cli::SubcommandDefinition& definition);

// Returns the description of an option's default, control characters
// escaped as help pages show them.
std::string default_description(const cli::OptionDefinition& option);

// Writes `text` to `path`, replacing it. Throws when it cannot.
void write_file(const std::string& path, std::string_view text);

}  // namespace talmaris::docs
