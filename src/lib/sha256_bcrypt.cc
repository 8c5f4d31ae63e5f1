// SHA-256 on Windows: the system's, through BCrypt.
#include <windows.h>
// After windows.h, which defines the types it uses.
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "internal/sha256.h"

namespace talmaris {

namespace {

// Throws when a BCrypt call failed. The system's SHA-256 never fails on valid
// arguments; a failure means a broken system, and no digest is better than a
// wrong one.
void check(NTSTATUS status, const char* call) {
  if (status >= 0) return;
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(status));
  throw std::runtime_error(std::string("the system's SHA-256 failed: ") + call + " returned " + code);
}

// The SHA-256 algorithm provider, opened on first use and kept for the run.
class Provider {
 public:
  Provider() { check(BCryptOpenAlgorithmProvider(&handle_, BCRYPT_SHA256_ALGORITHM, nullptr, 0), "open"); }
  ~Provider() { BCryptCloseAlgorithmProvider(handle_, 0); }
  Provider(const Provider&) = delete;
  Provider& operator=(const Provider&) = delete;

  BCRYPT_ALG_HANDLE get() const { return handle_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

// One hash object, destroyed when it goes out of scope.
class Hash {
 public:
  explicit Hash(BCRYPT_ALG_HANDLE provider) {
    check(BCryptCreateHash(provider, &handle_, nullptr, 0, nullptr, 0, 0), "create");
  }
  ~Hash() { BCryptDestroyHash(handle_); }
  Hash(const Hash&) = delete;
  Hash& operator=(const Hash&) = delete;

  BCRYPT_HASH_HANDLE get() const { return handle_; }

 private:
  BCRYPT_HASH_HANDLE handle_ = nullptr;
};

}  // namespace

Sha256Digest sha256(std::initializer_list<std::string_view> parts) {
  static const Provider provider;
  const Hash hash(provider.get());
  for (std::string_view part : parts) {
    // BCrypt takes at most a ULONG of bytes a call.
    while (!part.empty()) {
      const auto size = static_cast<ULONG>(std::min<std::size_t>(part.size(), ULONG_MAX));
      check(BCryptHashData(hash.get(), reinterpret_cast<PUCHAR>(const_cast<char*>(part.data())), size, 0), "hash");
      part.remove_prefix(size);
    }
  }
  Sha256Digest digest;
  check(BCryptFinishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0), "finish");
  return digest;
}

}  // namespace talmaris
