// The program's version resource and application manifest, read back as
// Windows reads them: the strings and numbers that Properties > Details
// shows, and the manifest that the loader reads before the program starts.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

// The tests' own process.h, not the C library's header of that name.
#include "child_process.h"
#include "platform/windows_text.h"

namespace talmaris::testing {
namespace {

// Returns the program's version resource, or an empty block when it has none.
std::vector<unsigned char> version_block() {
  const std::wstring path = wide_from_utf8(BINARY);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (size == 0) return {};
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return {};
  return block;
}

// Returns the string `name` of the US English, UTF-16 table, or "(none)".
std::string version_string(std::vector<unsigned char>& block, std::string_view name) {
  const std::wstring key = L"\\StringFileInfo\\040904b0\\" + wide_from_utf8(name);
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), key.c_str(), &value, &length) || value == nullptr) return "(none)";
  return utf8_from_wide(static_cast<const wchar_t*>(value));
}

// "MAJOR.MINOR.PATCH.0" of the version numbers `high` and `low` hold.
std::string dotted(DWORD high, DWORD low) {
  return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low)) + "." +
         std::to_string(LOWORD(low));
}

TEST(Resources, VersionResourceNamesTheProgramAndItsVersion) {
  std::vector<unsigned char> block = version_block();
  ASSERT_FALSE(block.empty()) << "no version resource, error " << GetLastError();

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  const std::string version = std::string(TALMARIS_VERSION) + ".0";
  EXPECT_EQ(dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS), version);
  EXPECT_EQ(dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS), version);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "a debug, pre-release or patched build";

  struct Field {
    std::string_view name;
    std::string value;
  };
  const std::vector<Field> fields = {
      {"FileDescription", "One-shot console tool over deterministic edge-defense engines"},
      {"ProductName", "talmaris-vexholt"},
      {"FileVersion", TALMARIS_VERSION},
      {"ProductVersion", TALMARIS_VERSION},
      {"LegalCopyright", "Copyright (C) The Talmaris maintainers"},
      {"CompanyName", "The Talmaris maintainers"},
      {"OriginalFilename", "talmaris-vexholt.exe"},
      {"InternalName", "talmaris-vexholt"},
  };
  for (const Field& field : fields) EXPECT_EQ(version_string(block, field.name), field.value) << field.name;

  // The one translation the strings are in: US English, UTF-16.
  DWORD* translation = nullptr;
  ASSERT_TRUE(
      VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  ASSERT_EQ(length, sizeof(DWORD));
  EXPECT_EQ(LOWORD(*translation), 0x409);
  EXPECT_EQ(HIWORD(*translation), 1200);
}

TEST(Resources, ManifestSupportsWindows10And11AndRunsAsInvoker) {
  const std::wstring path = wide_from_utf8(BINARY);
  const HMODULE program = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr) << "error " << GetLastError();
  const HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr) << "no manifest, error " << GetLastError();
  const HGLOBAL loaded = LoadResource(program, found);
  ASSERT_NE(loaded, nullptr);
  const std::string manifest(static_cast<const char*>(LockResource(loaded)), SizeofResource(program, found));
  FreeLibrary(program);

  for (const std::string_view part : {
           std::string_view(R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)"),
           std::string_view(R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)"),
       }) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part << "\nin:\n" << manifest;
  }
}

}  // namespace
}  // namespace talmaris::testing
