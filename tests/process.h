// Runs the built program as a child process and captures what it does. Each
// platform starts it its own way (process_posix.cc, windows/process_windows.cc).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace talmaris::testing {

// Where the child's standard output goes: a pipe read to its end; none at
// all; a handle open for reading only, which every write fails on; a device
// that is always full (Linux only); a pipe whose reader is gone.
enum class Stdout { PIPE, CLOSED, READ_ONLY, DEV_FULL, BROKEN_PIPE };

struct RunOptions {
  Stdout stdout_mode = Stdout::PIPE;
  std::optional<std::string> pepper{};  // TALMARIS_IP_PEPPER; unset when absent
  bool keep_stdin_open = false;         // a pipe nobody writes to, instead of /dev/null
  std::optional<std::string> argv0{};   // the name the program is run under; the binary's path when absent
};

// Returns the path of `name` found on PATH, or nothing (Linux only).
std::optional<std::string> find_on_path(const std::string& name);

// Options that differ from the defaults in one respect.
inline RunOptions with_stdout(Stdout mode) {
  RunOptions options;
  options.stdout_mode = mode;
  return options;
}
inline RunOptions with_pepper(std::string pepper) {
  RunOptions options;
  options.pepper = std::move(pepper);
  return options;
}
inline RunOptions with_stdin_open() {
  RunOptions options;
  options.keep_stdin_open = true;
  return options;
}

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal
};

// Returns whether the platform hands `args` to a program as they are: Linux
// passes any bytes up to its length limit, Windows only Unicode text, and a
// command line of at most 32767 UTF-16 units in all.
bool can_pass_arguments(const std::vector<std::string>& args);

// Runs `binary` with `args` (and the program's name first), as `options` say,
// and returns what it wrote and its exit status.
RunResult run_program(const std::string& binary, const std::vector<std::string>& args, const RunOptions& options = {});

// The built program, as CMake names it.
inline const std::string BINARY = TALMARIS_BINARY;

// Runs the built program with `args`.
inline RunResult run(const std::vector<std::string>& args, const RunOptions& options = {}) {
  return run_program(BINARY, args, options);
}

}  // namespace talmaris::testing
