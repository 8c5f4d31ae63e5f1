// Runs the built program on Windows with a command line given as the system
// takes it, for what child_process.h's arguments cannot say.
#pragma once

#include <string>
#include <vector>

#include "child_process.h"

namespace talmaris::testing {

// Runs `binary` with the UTF-16 command line `line` exactly as given (the
// program's name first), as `options` say, with the entries `environment`
// ("NAME=value") added to this process's own, and returns what it wrote and
// its exit status.
RunResult run_command_line(const std::string& binary, const std::wstring& line, const RunOptions& options,
                           const std::vector<std::wstring>& environment = {});

}  // namespace talmaris::testing
