/*
 * Writes SHA-256 digests as lower-case hex, high nibble first, whole or cut to a prefix.
 */
#include "internal/sha256.h"

namespace talmaris {

std::string hex_lower(const Sha256Digest& digest) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string hex(digest.size() * 2, '\0');
  for (std::size_t i = 0; i < digest.size(); ++i) {
    hex[2 * i] = DIGITS[digest[i] >> 4];
    hex[2 * i + 1] = DIGITS[digest[i] & 0xf];
  }
  return hex;
}

std::string sha256_hex_prefix(std::initializer_list<std::string_view> parts, std::size_t count) {
  std::string hex = hex_lower(sha256(parts));
  // Without this test, a count above 64 would pad the text with NULs.
  if (count < hex.size()) hex.resize(count);
  return hex;
}

}  // namespace talmaris
