// Proves from the built program's PE file that Windows loads it hardened:
// ASLR anywhere in the 64-bit space (relocatable, dynamic base, high-entropy
// addresses), data never executed (DEP), and the stack protector linked in
// from MinGW's static library rather than from a DLL beside the program.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows_text.h"

namespace talmaris {
namespace {

std::string read_whole(const std::string& path) {
  std::string bytes;
  FILE* file = _wfopen(wide_from_utf8(path).c_str(), L"rb");
  if (file == nullptr) return bytes;
  char buffer[65536];
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, read);
  std::fclose(file);
  return bytes;
}

// A read-only view of a PE32+ file's headers, imports and COFF symbols.
class PeFile {
 public:
  explicit PeFile(std::string bytes) : bytes_(std::move(bytes)) {
    const auto dos = at<IMAGE_DOS_HEADER>(0);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE) return;
    nt_offset_ = static_cast<std::size_t>(dos.e_lfanew);
    nt_ = at<IMAGE_NT_HEADERS64>(nt_offset_);
  }

  bool valid() const {
    return nt_.Signature == IMAGE_NT_SIGNATURE && nt_.OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
  }
  const IMAGE_NT_HEADERS64& headers() const { return nt_; }
  IMAGE_DATA_DIRECTORY directory(int index) const { return nt_.OptionalHeader.DataDirectory[index]; }

  // The names of the DLLs the program imports from.
  std::vector<std::string> imported_dlls() const {
    std::vector<std::string> out;
    const auto offset = file_offset(directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress);
    if (!offset) return out;
    for (std::size_t at_offset = *offset;; at_offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
      const auto entry = at<IMAGE_IMPORT_DESCRIPTOR>(at_offset);
      if (entry.Name == 0) break;
      if (const auto name = file_offset(entry.Name)) out.emplace_back(c_string(*name));
    }
    return out;
  }

  // Whether the COFF symbol table, which an unstripped program keeps, names
  // `wanted`.
  bool has_symbol(std::string_view wanted) const {
    const IMAGE_FILE_HEADER& file = nt_.FileHeader;
    const std::size_t table = file.PointerToSymbolTable;
    const std::size_t strings = table + std::size_t{file.NumberOfSymbols} * IMAGE_SIZEOF_SYMBOL;
    for (std::size_t i = 0; table != 0 && i < file.NumberOfSymbols; ++i) {
      const std::size_t entry = table + i * IMAGE_SIZEOF_SYMBOL;
      if (entry + IMAGE_SIZEOF_SYMBOL > bytes_.size()) break;
      std::string_view name;
      if (at<std::uint32_t>(entry) == 0) {
        name = c_string(strings + at<std::uint32_t>(entry + 4));
      } else {
        name = std::string_view(bytes_.data() + entry, 8);
        name = name.substr(0, name.find('\0'));
      }
      if (name == wanted) return true;
    }
    return false;
  }

 private:
  template <typename T>
  T at(std::size_t offset) const {
    T value{};
    if (offset + sizeof(T) <= bytes_.size()) std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
  }
  std::string_view c_string(std::size_t offset) const {
    if (offset >= bytes_.size()) return {};
    const std::string_view rest = std::string_view(bytes_).substr(offset);
    return rest.substr(0, rest.find('\0'));
  }
  // The file offset of the relative virtual address `rva`, from the section
  // that holds it.
  std::optional<std::size_t> file_offset(std::uint32_t rva) const {
    if (rva == 0) return std::nullopt;
    const std::size_t sections =
        nt_offset_ + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + nt_.FileHeader.SizeOfOptionalHeader;
    for (unsigned i = 0; i < nt_.FileHeader.NumberOfSections; ++i) {
      const auto section = at<IMAGE_SECTION_HEADER>(sections + i * sizeof(IMAGE_SECTION_HEADER));
      if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData) {
        return std::size_t{section.PointerToRawData} + (rva - section.VirtualAddress);
      }
    }
    return std::nullopt;
  }

  std::string bytes_;
  std::size_t nt_offset_ = 0;
  IMAGE_NT_HEADERS64 nt_{};
};

class PeHardening : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program.valid()) << TALMARIS_BINARY << " is no PE32+ file"; }

  const PeFile program{read_whole(TALMARIS_BINARY)};
};

TEST_F(PeHardening, LoadsAtARandomAddressAnywhereAndRunsNoData) {
  const WORD flags = program.headers().OptionalHeader.DllCharacteristics;
  EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
  EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA);
  EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
  // Without its base relocations the program could not move, whatever the flag says.
  EXPECT_FALSE(program.headers().FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);
  EXPECT_GT(program.directory(IMAGE_DIRECTORY_ENTRY_BASERELOC).Size, 0u);
}

TEST_F(PeHardening, ProtectsTheStackWithoutADllOfItsOwn) {
  EXPECT_TRUE(program.has_symbol("__stack_chk_fail")) << "no stack protector linked";
  for (const std::string& dll : program.imported_dlls()) {
    std::string lower = dll;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    EXPECT_FALSE(lower.starts_with("libssp")) << dll;
    EXPECT_FALSE(lower.starts_with("libgcc") || lower.starts_with("libstdc++") || lower.starts_with("libwinpthread"))
        << dll;
  }
}

// What the program needs of Windows is its own system libraries, present on
// every Windows 10 and later, and only those a run uses: no runtime DLL of
// the compiler's, no icu.dll (the searches fold text without a Unicode
// library) and no bcrypt.dll (SHA-256 is the library's own). Besides the
// system and the C runtime (kernel32, msvcrt) and the command line in
// UTF-16 (shell32's CommandLineToArgvW): advapi32, whose random numbers
// seed the stack protector's canary (GCC's libssp), and ws2_32, which asio's
// io_context starts before main.
TEST_F(PeHardening, ImportsOnlyTheSystemsOwnLibraries) {
  std::set<std::string> imported;
  for (const std::string& dll : program.imported_dlls()) {
    std::string lower = dll;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    imported.insert(lower);
  }
  EXPECT_EQ(imported,
            (std::set<std::string>{"advapi32.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll", "ws2_32.dll"}));
}

}  // namespace
}  // namespace talmaris
