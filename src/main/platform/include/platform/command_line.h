// The process's command line, as the platform hands it over; each platform
// defines it in its own file (command_line_posix.cc, command_line_windows.cc).
#pragma once

#include <string_view>
#include <vector>

namespace talmaris {

// Returns the words of the command line, the program's name first, in UTF-8
// where the platform's command line is Unicode text (bytes as given where it
// is not). `argc` and `argv` are main's; the views stay valid for the run.
std::vector<std::string_view> command_line_arguments(int argc, char** argv);

}  // namespace talmaris
