// Runs the built program on Windows: CreateProcessW, with pipes on its
// standard handles, read by a thread each so that neither fills up.
#include "process_windows.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#include "app/utf8.h"
#include "platform/windows_text.h"

namespace talmaris::testing {

namespace {

// The longest command line CreateProcessW takes, its terminating null
// included.
constexpr std::size_t COMMAND_LINE_LIMIT = 32767;

// A handle closed when it goes out of scope.
class Handle {
 public:
  Handle() = default;
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null. Folding both into null lets one
  // null test tell whether there is a handle, and keeps reset() from closing the invalid one.
  explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    reset();
    handle_ = std::exchange(other.handle_, nullptr);
    return *this;
  }

  HANDLE get() const { return handle_; }
  void reset() {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// Call it straight after the call that failed: GetLastError gives the thread's latest error, which
// another Windows call may replace.
[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + system_message(GetLastError()));
}

// A pipe whose end `inherited_end` (0 read, 1 write) the child inherits.
struct Pipe {
  Handle read;
  Handle write;
};

Pipe make_pipe(int inherited_end) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inheritable, 0)) fail("CreatePipe");
  Pipe pipe{Handle(read), Handle(write)};
  // Both ends were created inheritable, so the parent's end is taken out again here. A child
  // holding a copy of it would keep the pipe alive after the parent closed its own: its input
  // would never end, and a reader that is gone would still seem to be there.
  SetHandleInformation(inherited_end == 0 ? write : read, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

Handle open_inheritable(const wchar_t* path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle handle(CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (handle.get() == nullptr) fail("CreateFileW");
  return handle;
}

// Appends `arg` quoted as CommandLineToArgvW reads it back: in double
// quotes, a quote escaped by a backslash, and backslashes doubled where they
// come before a quote.
void append_quoted(std::wstring& line, std::wstring_view arg) {
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Only now is it known what the backslashes seen so far stand before. One backslash and a
    // quote become three backslashes and the quote, while the backslash in C:\x stays single.
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// The name must therefore hold no quote itself. Each argument is quoted even when empty, so that
// an empty one still counts as an argument.
std::wstring command_line(const std::string& program_name, const std::vector<std::string>& args) {
  // The program's name is read up to the next quote, with no escapes.
  std::wstring line = L"\"" + wide_from_utf8(program_name) + L"\"";
  for (const std::string& arg : args) {
    line += L' ';
    append_quoted(line, wide_from_utf8(arg));
  }
  return line;
}

bool is_pepper_entry(std::wstring_view entry) {
  // The equals sign is part of the match, so a longer name that merely starts the same way is
  // kept. Entries are compared in upper case because Windows ignores case in the names of
  // environment variables.
  constexpr std::wstring_view NAME = L"TALMARIS_IP_PEPPER=";
  if (entry.size() < NAME.size()) return false;
  for (std::size_t i = 0; i < NAME.size(); ++i) {
    if (std::towupper(entry[i]) != NAME[i]) return false;
  }
  return true;
}

// This process's environment, without the pepper setting, then `added`.
std::wstring environment_block(const std::optional<std::string>& pepper, const std::vector<std::wstring>& added) {
  std::wstring block;
  wchar_t* own = GetEnvironmentStringsW();
  // The block is a run of null-terminated entries ended by an empty one, so each step passes the
  // entry and its null.
  for (const wchar_t* entry = own; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    if (!is_pepper_entry(entry)) block.append(entry).push_back(L'\0');
  }
  FreeEnvironmentStringsW(own);
  // No pepper leaves the setting out of the child's environment altogether, while an empty pepper
  // sets it to an empty value.
  if (pepper) block.append(L"TALMARIS_IP_PEPPER=" + wide_from_utf8(*pepper)).push_back(L'\0');
  for (const std::wstring& entry : added) block.append(entry).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

// Reads `pipe` to its end into `text`.
void drain(HANDLE pipe, std::string& text) {
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
}

// A file of its own for a test, removed when the object goes.
class ScratchFile {
 public:
  ScratchFile() {
    wchar_t directory[MAX_PATH + 1];
    wchar_t path[MAX_PATH + 1];
    // With 0 as its number GetTempFileNameW picks an unused name and also creates the file, so it
    // can be opened afterwards as an existing one.
    if (GetTempPathW(MAX_PATH + 1, directory) == 0 || GetTempFileNameW(directory, L"tvx", 0, path) == 0) {
      fail("GetTempFileNameW");
    }
    path_ = path;
  }
  ~ScratchFile() { DeleteFileW(path_.c_str()); }
  // A copy would delete the same file a second time, perhaps while the other object still needs
  // it.
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

// Returns all that the file at `path` holds.
std::string read_whole_file(const std::wstring& path) {
  const Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == nullptr) fail("CreateFileW");
  std::string text;
  drain(file.get(), text);
  return text;
}

}  // namespace

bool can_limit_file_size() { return false; }

bool has_full_device() { return false; }

bool describes_errors_as_c_library() { return false; }

std::optional<int> thread_count() { return std::nullopt; }

bool can_pass_arguments(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (!is_valid_utf8(arg)) return false;
  }
  // The size leaves out the terminating null, which the limit counts, so the longest line accepted
  // has 32766 characters.
  return command_line("talmaris-vexholt", args).size() < COMMAND_LINE_LIMIT;
}

RunResult run_program(const std::string& binary, const std::vector<std::string>& args, const RunOptions& options) {
  if (!can_pass_arguments(args)) throw std::invalid_argument("Windows cannot pass these arguments to a program");
  // The name in the command line may differ from the file that runs, because CreateProcessW gets
  // the path of the binary separately.
  return run_command_line(binary, command_line(options.argv0.value_or(binary), args), options);
}

// Passes `line` on as it stands, with no quoting, and adds `environment` after the entries from
// the options. Throws when a mode cannot be had on Windows or a Windows call fails; otherwise it
// returns once the child has ended.
RunResult run_command_line(const std::string& binary, const std::wstring& line, const RunOptions& options,
                           const std::vector<std::wstring>& environment) {
  Pipe in = make_pipe(0);
  Pipe out = make_pipe(1);
  Pipe err = make_pipe(1);
  Handle null_input;
  if (options.stdin_mode == Stdin::NULL_DEVICE) null_input = open_inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  if (options.file_size_limit) throw std::invalid_argument("Windows has no limit on the size of a process's files");

  // Declared before the handles on its file, so that it is destroyed after them: they are opened
  // without FILE_SHARE_DELETE, and the file could not be deleted while one was open.
  std::optional<ScratchFile> scratch;
  Handle read_only;
  Handle file_output;
  HANDLE child_out = out.write.get();
  switch (options.stdout_mode) {
    case Stdout::PIPE: break;
    case Stdout::CLOSED: child_out = nullptr; break;
    case Stdout::READ_ONLY:
      scratch.emplace();
      read_only = open_inheritable(scratch->path().c_str(), GENERIC_READ, OPEN_EXISTING);
      child_out = read_only.get();
      break;
    case Stdout::BROKEN_PIPE: out.read.reset(); break;  // the reader is gone before the run
    case Stdout::DEV_FULL: throw std::invalid_argument("Windows has no device that is always full");
    case Stdout::REGULAR_FILE:
      scratch.emplace();
      file_output = open_inheritable(scratch->path().c_str(), GENERIC_WRITE, CREATE_ALWAYS);
      child_out = file_output.get();
      break;
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without this flag the three handles below would be ignored. A null one leaves the child
  // without that stream.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = options.stdin_mode == Stdin::OPEN_PIPE ? in.read.get() : null_input.get();
  startup.hStdOutput = child_out;
  startup.hStdError = options.stderr_closed ? nullptr : err.write.get();

  // CreateProcessW may write into the command line it is given, so it gets a copy.
  std::wstring mutable_line = line;
  std::vector<std::wstring> added;
  for (const std::string& entry : options.environment) added.push_back(wide_from_utf8(entry));
  added.insert(added.end(), environment.begin(), environment.end());
  std::wstring block = environment_block(options.pepper, added);
  const std::wstring application = wide_from_utf8(binary);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(application.c_str(), mutable_line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                      block.data(), nullptr, &startup, &process)) {
    fail("CreateProcessW");
  }
  const Handle process_handle(process.hProcess);
  const Handle thread_handle(process.hThread);
  // Only the child holds the write ends now, so the reads end with its run.
  out.write.reset();
  err.write.reset();
  in.read.reset();
  null_input.reset();
  read_only.reset();
  file_output.reset();

  RunResult result;
  std::thread out_reader;
  // The other stream is read on this thread at the same time; one after the other, a child blocked
  // on a full pipe would never finish. With a broken pipe there is no read end left and so no
  // reader. When output goes elsewhere, the reader just waits for the child to end and gets
  // nothing.
  if (out.read.get() != nullptr) out_reader = std::thread(drain, out.read.get(), std::ref(result.out));
  drain(err.read.get(), result.err);
  if (out_reader.joinable()) out_reader.join();
  // Held open until both outputs have ended, so that with an open pipe the child sees neither data
  // nor an end of input before then.
  in.write.reset();

  // Outputs can end before the process does, and its exit code is final only after this wait.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  // Codes from 0x80000000 up turn negative: an access violation, 0xC0000005, gives -1073741819.
  result.status = static_cast<int>(code);
  // Read only now that the child has ended and written everything; this replaces the empty text
  // from the unused pipe.
  if (options.stdout_mode == Stdout::REGULAR_FILE) result.out = read_whole_file(scratch->path());
  return result;
}

}  // namespace talmaris::testing
