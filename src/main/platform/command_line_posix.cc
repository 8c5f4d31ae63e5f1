// The command line on Linux: main's arguments, bytes as given.
#include "platform/command_line.h"

namespace talmaris {

std::vector<std::string_view> command_line_arguments(int argc, char** argv) {
  return std::vector<std::string_view>(argv, argv + argc);
}

}  // namespace talmaris
