// The command line on Windows: the process's UTF-16 command line, split as
// the system splits it, instead of main's arguments, which the C library has
// converted to the ANSI code page and so lost every character outside it.
#include <windows.h>
// After windows.h, which defines the types it uses.
#include <shellapi.h>

#include <string>

#include "platform/command_line.h"
#include "platform/windows_text.h"

namespace talmaris {

namespace {

// The program's name as a Linux user sees it: the file's stem, without its
// directory or ".exe", so that help and usage lines read the same.
std::string program_stem(std::string name) {
  const std::size_t separator = name.find_last_of("\\/");
  if (separator != std::string::npos) name.erase(0, separator + 1);
  if (name.size() >= 4) {
    std::string suffix = name.substr(name.size() - 4);
    for (char& c : suffix) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    if (suffix == ".exe") name.resize(name.size() - 4);
  }
  return name;
}

}  // namespace

std::vector<std::string_view> command_line_arguments(int argc, char** argv) {
  // Converted once and kept for the run, as main's arguments are.
  static std::vector<std::string> words;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // It fails only when memory is exhausted; main's own arguments are then
  // the best there is.
  if (wide == nullptr) return std::vector<std::string_view>(argv, argv + argc);
  words.clear();
  for (int i = 0; i < count; ++i) words.push_back(utf8_from_wide(wide[i]));
  LocalFree(wide);
  if (!words.empty()) words.front() = program_stem(std::move(words.front()));
  return std::vector<std::string_view>(words.begin(), words.end());
}

}  // namespace talmaris
