// Proves from the built program's ELF file that it is hardened: a static-pie
// with full RELRO and immediate binding, no segment both writable and
// executable, code apart from read-only data, a stack that is never
// executable, packed relative relocations, the stack protector called from
// the program's own functions and, on arm64, return addresses signed in them
// and branch targets marked; and from the recorded compile commands that
// every object of the tree was built with the hardening flags (nothing in our
// code calls a function the C library fortifies, so no __*_chk symbol could
// show it). Skipped where the program is not the static release build. What
// the platform's toolchain cannot give yet (packed relocations and BTI on
// Debian 12's arm64) is a skip that says so, and becomes a check once the
// toolchain gives it.
#include <elf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "temp_dir.h"

namespace talmaris::testing {
namespace {

// A read-only view of an ELF64 file's headers, sections and symbols.
class ElfFile {
 public:
  explicit ElfFile(std::string bytes) : bytes_(std::move(bytes)) {}

  bool valid() const {
    return bytes_.size() >= sizeof(Elf64_Ehdr) && std::memcmp(bytes_.data(), ELFMAG, SELFMAG) == 0 &&
           bytes_[EI_CLASS] == ELFCLASS64;
  }
  Elf64_Ehdr header() const { return at<Elf64_Ehdr>(0); }

  std::vector<Elf64_Phdr> segments() const {
    std::vector<Elf64_Phdr> out;
    const Elf64_Ehdr h = header();
    for (unsigned i = 0; i < h.e_phnum; ++i)
      out.push_back(at<Elf64_Phdr>(h.e_phoff + std::uint64_t{i} * h.e_phentsize));
    return out;
  }
  std::vector<Elf64_Shdr> sections() const {
    std::vector<Elf64_Shdr> out;
    const Elf64_Ehdr h = header();
    for (unsigned i = 0; i < h.e_shnum; ++i)
      out.push_back(at<Elf64_Shdr>(h.e_shoff + std::uint64_t{i} * h.e_shentsize));
    return out;
  }
  std::string_view section_name(const Elf64_Shdr& section) const {
    const Elf64_Shdr names = sections().at(header().e_shstrndx);
    return c_string(names.sh_offset + section.sh_name);
  }

  // The dynamic section's entries, from its segment.
  std::vector<Elf64_Dyn> dynamic_entries() const {
    std::vector<Elf64_Dyn> out;
    for (const Elf64_Phdr& segment : segments()) {
      if (segment.p_type != PT_DYNAMIC) continue;
      for (std::uint64_t offset = 0; offset + sizeof(Elf64_Dyn) <= segment.p_filesz; offset += sizeof(Elf64_Dyn)) {
        const auto entry = at<Elf64_Dyn>(segment.p_offset + offset);
        if (entry.d_tag == DT_NULL) break;
        out.push_back(entry);
      }
    }
    return out;
  }
  std::optional<std::uint64_t> dynamic_value(std::int64_t tag) const {
    for (const Elf64_Dyn& entry : dynamic_entries()) {
      if (entry.d_tag == tag) return entry.d_un.d_val;
    }
    return std::nullopt;
  }

  struct Symbol {
    std::string_view name;
    Elf64_Sym entry;
  };
  // The full symbol table, which an unstripped program keeps.
  std::vector<Symbol> symbols() const {
    std::vector<Symbol> out;
    const std::vector<Elf64_Shdr> all = sections();
    for (const Elf64_Shdr& table : all) {
      if (table.sh_type != SHT_SYMTAB) continue;
      const Elf64_Shdr names = all.at(table.sh_link);
      for (std::uint64_t offset = 0; offset + sizeof(Elf64_Sym) <= table.sh_size; offset += sizeof(Elf64_Sym)) {
        const auto entry = at<Elf64_Sym>(table.sh_offset + offset);
        out.push_back({c_string(names.sh_offset + entry.st_name), entry});
      }
    }
    return out;
  }

  // The AArch64 feature bits (GNU_PROPERTY_AARCH64_FEATURE_1_AND) of the
  // file's .note.gnu.property, 0 when it has none.
  std::uint32_t aarch64_features() const {
    constexpr std::uint32_t NOTE_TYPE = 5;          // NT_GNU_PROPERTY_TYPE_0
    constexpr std::uint32_t FEATURES = 0xc0000000;  // GNU_PROPERTY_AARCH64_FEATURE_1_AND
    for (const Elf64_Shdr& section : sections()) {
      if (section.sh_type != SHT_NOTE || section_name(section) != ".note.gnu.property") continue;
      for (std::uint64_t at_note = section.sh_offset; at_note + 12 <= section.sh_offset + section.sh_size;) {
        const auto name_size = at<std::uint32_t>(at_note);
        const auto description_size = at<std::uint32_t>(at_note + 4);
        const auto type = at<std::uint32_t>(at_note + 8);
        const std::uint64_t description = at_note + 12 + ((name_size + 3) & ~std::uint64_t{3});
        for (std::uint64_t property = description;
             type == NOTE_TYPE && property + 8 <= description + description_size;) {
          const auto property_type = at<std::uint32_t>(property);
          const auto property_size = at<std::uint32_t>(property + 4);
          if (property_type == FEATURES && property_size >= 4) return at<std::uint32_t>(property + 8);
          property += 8 + ((property_size + 7) & ~std::uint64_t{7});
        }
        at_note = description + ((description_size + 3) & ~std::uint64_t{3});
      }
    }
    return 0;
  }

  // The file bytes that hold the virtual address range [address, address + size).
  std::string_view bytes_at(std::uint64_t address, std::uint64_t size) const {
    for (const Elf64_Phdr& segment : segments()) {
      if (segment.p_type != PT_LOAD || address < segment.p_vaddr || address + size > segment.p_vaddr + segment.p_filesz)
        continue;
      return std::string_view(bytes_).substr(segment.p_offset + (address - segment.p_vaddr), size);
    }
    return {};
  }

 private:
  template <typename T>
  T at(std::uint64_t offset) const {
    T value{};
    if (offset + sizeof(T) <= bytes_.size()) std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
  }
  std::string_view c_string(std::uint64_t offset) const {
    if (offset >= bytes_.size()) return {};
    return std::string_view(bytes_.data() + offset);
  }

  std::string bytes_;
};

class Hardening : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef TALMARIS_SANITIZED
    GTEST_SKIP() << "a program built with the sanitizers is not the static release build";
#endif
    if (!TALMARIS_STATIC_PROGRAM)
      GTEST_SKIP() << "only the static release build (TALMARIS_STATIC) is the shipped program";
    ASSERT_TRUE(elf.valid()) << TALMARIS_BINARY;
  }

  const ElfFile elf{read_file(TALMARIS_BINARY)};
};

TEST_F(Hardening, IsAStaticPositionIndependentExecutable) {
  EXPECT_EQ(elf.header().e_type, ET_DYN);
  EXPECT_TRUE(elf.dynamic_value(DT_FLAGS_1).value_or(0) & DF_1_PIE);
  for (const Elf64_Phdr& segment : elf.segments()) {
    EXPECT_NE(segment.p_type, PT_INTERP) << "a dynamic loader is named";
  }
  EXPECT_FALSE(elf.dynamic_value(DT_NEEDED)) << "a shared library is needed";
}

TEST_F(Hardening, RelocatesEverythingAtStartAndThenMakesItReadOnly) {
  bool relro = false;
  for (const Elf64_Phdr& segment : elf.segments()) relro = relro || segment.p_type == PT_GNU_RELRO;
  EXPECT_TRUE(relro) << "no PT_GNU_RELRO";
  EXPECT_TRUE(elf.dynamic_value(DT_FLAGS).value_or(0) & DF_BIND_NOW);
  EXPECT_TRUE(elf.dynamic_value(DT_FLAGS_1).value_or(0) & DF_1_NOW);
}

TEST_F(Hardening, PacksItsRelativeRelocations) {
  if (!TALMARIS_LINKER_PACKS_RELOCATIONS) {
    GTEST_SKIP() << "this linker cannot pack relative relocations for this processor (binutils 2.40 ignores "
                    "-z pack-relative-relocs on arm64): the table stays RELA";
  }
  EXPECT_TRUE(elf.dynamic_value(DT_RELR)) << "no DT_RELR";
}

TEST_F(Hardening, MapsNothingBothWritableAndExecutable) {
  bool stack_segment = false;
  for (const Elf64_Phdr& segment : elf.segments()) {
    if (segment.p_type == PT_GNU_STACK) {
      stack_segment = true;
      EXPECT_FALSE(segment.p_flags & PF_X) << "the stack is executable";
    }
    if (segment.p_type == PT_LOAD) {
      EXPECT_FALSE((segment.p_flags & PF_W) && (segment.p_flags & PF_X));
    }
  }
  EXPECT_TRUE(stack_segment) << "no PT_GNU_STACK, so the stack would be executable";
}

TEST_F(Hardening, KeepsReadOnlyDataOutOfExecutableSegments) {
  std::vector<Elf64_Phdr> code;
  for (const Elf64_Phdr& segment : elf.segments()) {
    if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) code.push_back(segment);
  }
  ASSERT_FALSE(code.empty());
  for (const Elf64_Phdr& segment : code) {
    EXPECT_NE(segment.p_offset, 0u) << "the ELF headers are mapped executable";
  }
  for (const Elf64_Shdr& section : elf.sections()) {
    const bool read_only_data = (section.sh_flags & SHF_ALLOC) && !(section.sh_flags & (SHF_WRITE | SHF_EXECINSTR));
    if (!read_only_data || section.sh_size == 0) continue;
    for (const Elf64_Phdr& segment : code) {
      const bool overlaps =
          section.sh_addr < segment.p_vaddr + segment.p_memsz && segment.p_vaddr < section.sh_addr + section.sh_size;
      EXPECT_FALSE(overlaps) << elf.section_name(section) << " is mapped executable";
    }
  }
}

// Returns the 32-bit instruction words of arm64 `code`.
std::vector<std::uint32_t> arm64_words(std::string_view code) {
  std::vector<std::uint32_t> words(code.size() / 4);
  std::memcpy(words.data(), code.data(), words.size() * 4);
  return words;
}

// A function of ours, for the processor `machine`, that calls or jumps to
// `target` directly: x86-64's call or jmp rel32, arm64's bl or b imm26.
bool calls(std::uint16_t machine, std::string_view code, std::uint64_t address, std::uint64_t target) {
  if (machine == EM_AARCH64) {
    const std::vector<std::uint32_t> words = arm64_words(code);
    for (std::size_t i = 0; i < words.size(); ++i) {
      if ((words[i] & 0x7c000000) != 0x14000000) continue;  // b, bl
      const auto offset = static_cast<std::int64_t>(static_cast<std::int32_t>(words[i] << 6) >> 6) * 4;
      if (address + i * 4 + offset == target) return true;
    }
    return false;
  }
  for (std::size_t i = 0; i + 5 <= code.size(); ++i) {
    const auto opcode = static_cast<unsigned char>(code[i]);
    if (opcode != 0xe8 && opcode != 0xe9) continue;
    std::int32_t displacement;
    std::memcpy(&displacement, code.data() + i + 1, sizeof displacement);
    if (address + i + 5 + static_cast<std::int64_t>(displacement) == target) return true;
  }
  return false;
}

// Returns the program's own functions, with their code.
std::vector<std::pair<ElfFile::Symbol, std::string_view>> own_functions(const ElfFile& elf) {
  std::vector<std::pair<ElfFile::Symbol, std::string_view>> out;
  for (const auto& symbol : elf.symbols()) {
    if (ELF64_ST_TYPE(symbol.entry.st_info) != STT_FUNC || !symbol.name.starts_with("_ZN8talmaris")) continue;
    out.emplace_back(symbol, elf.bytes_at(symbol.entry.st_value, symbol.entry.st_size));
  }
  return out;
}

TEST_F(Hardening, ProtectsTheStackOfItsOwnFunctions) {
  const std::vector<ElfFile::Symbol> symbols = elf.symbols();
  ASSERT_FALSE(symbols.empty()) << "the program is stripped";
  std::optional<std::uint64_t> check_failed;
  for (const auto& symbol : symbols) {
    if (symbol.name == "__stack_chk_fail" && symbol.entry.st_shndx != SHN_UNDEF) check_failed = symbol.entry.st_value;
  }
  ASSERT_TRUE(check_failed) << "__stack_chk_fail is not linked";
  int protected_functions = 0;
  for (const auto& [symbol, code] : own_functions(elf)) {
    if (calls(elf.header().e_machine, code, symbol.entry.st_value, *check_failed)) ++protected_functions;
  }
  EXPECT_GT(protected_functions, 0) << "no function of the program checks its stack canary";
}

// arm64's pointer authentication: a function that saves its return address
// signs it first (paciasp) and checks it before it returns (autiasp; a path
// that only throws never returns), which needs nothing of the other objects
// linked.
TEST_F(Hardening, SignsTheReturnAddressesOfItsOwnFunctions) {
  if (elf.header().e_machine != EM_AARCH64) GTEST_SKIP() << "return address signing is arm64's";
  constexpr std::uint32_t PACIASP = 0xd503233f;
  constexpr std::uint32_t AUTIASP = 0xd50323bf;
  int signing = 0;
  int checking = 0;
  for (const auto& [symbol, code] : own_functions(elf)) {
    const std::vector<std::uint32_t> words = arm64_words(code);
    if (std::find(words.begin(), words.end(), PACIASP) != words.end()) ++signing;
    if (std::find(words.begin(), words.end(), AUTIASP) != words.end()) ++checking;
  }
  EXPECT_GT(signing, 0) << "no function of the program signs its return address";
  EXPECT_GT(checking, 0) << "no function of the program checks its return address";
}

// BTI marks every indirect branch target, and the program declares it in its
// GNU property note only when every object linked does: the linker keeps the
// marking that all share. Ours carry it (-mbranch-protection=standard);
// where the platform's start file does not, no static link can.
TEST_F(Hardening, MarksItsBranchTargetsForBti) {
  if (elf.header().e_machine != EM_AARCH64) GTEST_SKIP() << "BTI is arm64's";
  constexpr std::uint32_t BTI = 1;
  if (!(elf.aarch64_features() & BTI) && !(ElfFile(read_file(TALMARIS_START_FILE)).aarch64_features() & BTI)) {
    GTEST_SKIP() << "the platform's static libraries carry no BTI note (" << TALMARIS_START_FILE
                 << " among them, as all of Debian 12's arm64 C library, libstdc++ and libgcc), so a static "
                    "link drops it; forcing it would stop the program on a BTI processor";
  }
  EXPECT_TRUE(elf.aarch64_features() & BTI) << "the program's GNU property note does not declare BTI";
}

// The searches fold text without a Unicode library, so none is linked:
// ICU's C functions and its C++ namespace carry its version in their names.
using ShippedProgram = Hardening;
TEST_F(ShippedProgram, LinksNoUnicodeLibrary) {
  const std::vector<ElfFile::Symbol> symbols = elf.symbols();
  ASSERT_FALSE(symbols.empty()) << "the program is stripped";
  for (const auto& symbol : symbols) {
    EXPECT_FALSE(symbol.name.starts_with("ucasemap_") || symbol.name.starts_with("u_errorName") ||
                 symbol.name.find("icu_") != std::string_view::npos)
        << symbol.name;
  }
}

TEST_F(Hardening, BuildsEveryObjectWithTheHardeningFlags) {
  const std::string commands = read_file(std::string(TALMARIS_BUILD_DIR) + "/compile_commands.json");
  ASSERT_FALSE(commands.empty()) << "no compile_commands.json in " << TALMARIS_BUILD_DIR;
  int objects = 0;
  // One entry per object, its command on one line of CMake's output.
  for (std::size_t at = commands.find("\"command\": \""); at != std::string::npos;
       at = commands.find("\"command\": \"", at + 1)) {
    const std::string_view command = std::string_view(commands).substr(at, commands.find('\n', at) - at);
    // The program's own objects: the engines and the front end.
    const std::string_view source = command.substr(std::min(command.find(" -c "), command.size()));
    if (source.find("/src/lib/") == std::string_view::npos && source.find("/src/main/") == std::string_view::npos)
      continue;
    ++objects;
    // Control-flow protection as the processor has it: CET on x86-64, PAC
    // and BTI on arm64.
    const std::string_view control_flow =
        elf.header().e_machine == EM_AARCH64 ? "-mbranch-protection=standard" : "-fcf-protection";
    for (const std::string_view flag :
         {std::string_view("-D_FORTIFY_SOURCE=2"), std::string_view("-fstack-protector-strong"),
          std::string_view("-fstack-clash-protection"), control_flow, std::string_view("-Werror=format-security")}) {
      EXPECT_NE(command.find(flag), std::string_view::npos) << flag << " missing from " << command;
    }
  }
  EXPECT_GT(objects, 10);
}

}  // namespace
}  // namespace talmaris::testing
