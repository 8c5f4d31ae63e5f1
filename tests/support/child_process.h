// Runs the built program as a child process and captures what it does. Each
// platform starts it its own way (process_posix.cc, windows/process_windows.cc).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace talmaris::testing {

// Where the child's standard output goes: a pipe read to its end; none at
// all; a handle open for reading only, which every write fails on; a device
// that is always full (Linux only); a pipe whose reader is gone; a new
// regular file, read back when the run ends.
enum class Stdout { PIPE, CLOSED, READ_ONLY, DEV_FULL, BROKEN_PIPE, REGULAR_FILE };

// Where the child's standard input comes from: the null device; a pipe that
// nobody writes to; none at all.
enum class Stdin { NULL_DEVICE, OPEN_PIPE, CLOSED };

struct RunOptions {
  Stdout stdout_mode = Stdout::PIPE;
  std::optional<std::string> pepper{};  // TALMARIS_IP_PEPPER; unset when absent
  Stdin stdin_mode = Stdin::NULL_DEVICE;
  bool stderr_closed = false;          // started without standard error; `err` stays empty
  std::optional<std::string> argv0{};  // the name the program is run under; the binary's path when absent
  // The size in bytes beyond which the child may not grow a file, where the
  // platform has such a limit (can_limit_file_size); none when absent.
  std::optional<std::uint64_t> file_size_limit{};
  // Entries "NAME=value" added to the environment the child inherits.
  std::vector<std::string> environment{};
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
  options.stdin_mode = Stdin::OPEN_PIPE;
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

// Returns whether the platform limits the size of the files a process may
// write (Linux: RLIMIT_FSIZE; Windows has no such limit).
bool can_limit_file_size();

// Returns whether the platform has a device that is always full (Linux's
// /dev/full; Windows has none).
bool has_full_device();

// Returns whether the program describes a failed write in the C library's
// words ("Broken pipe"); Windows' messages are its own, and wine's differ
// from Windows'.
bool describes_errors_as_c_library();

// Returns the number of threads in this process, or nothing where the
// platform gives no count a test can trust (under wine, Linux's /proc
// describes wine's own process).
std::optional<int> thread_count();

// Runs `binary` with `args` (and the program's name first), as `options` say,
// and returns what it wrote and its exit status.
RunResult run_program(const std::string& binary, const std::vector<std::string>& args, const RunOptions& options = {});

// The emulator that runs the programs this build makes where they are for
// another processor (qemu for an arm64 build here), or nothing where they run
// as they are. Started through it explicitly, they need no emulator
// registered with the kernel.
inline const std::string EMULATOR = TALMARIS_EMULATOR;

// Returns whether the programs this build makes run here under an emulator.
inline bool runs_under_emulator() { return !EMULATOR.empty(); }

// Returns the words that start `binary`, a program this build made, under the
// name `argv0` with `args`: the program's own, or the emulator's before them.
inline std::vector<std::string> built_program_words(const std::string& binary, const std::string& argv0,
                                                    const std::vector<std::string>& args) {
  std::vector<std::string> words{binary};
  if (runs_under_emulator()) words = {EMULATOR, "-0", argv0, binary};
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

// Runs `binary`, a program this build made (the program, or one built against
// the installed library), with `args`, as `options` say.
inline RunResult run_built(const std::string& binary, const std::vector<std::string>& args,
                           const RunOptions& options = {}) {
  if (!runs_under_emulator()) return run_program(binary, args, options);
  const std::vector<std::string> words = built_program_words(binary, options.argv0.value_or(binary), args);
  RunOptions through = options;
  through.argv0.reset();
  return run_program(words.front(), std::vector<std::string>(words.begin() + 1, words.end()), through);
}

// The built program, as CMake names it.
inline const std::string BINARY = TALMARIS_BINARY;

// Runs the built program with `args`.
inline RunResult run(const std::vector<std::string>& args, const RunOptions& options = {}) {
  return run_built(BINARY, args, options);
}

}  // namespace talmaris::testing
