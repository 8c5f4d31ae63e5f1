#include "internal/sha256.h"

#include <nettle/base16.h>
#include <nettle/sha2.h>

namespace talmaris {

Sha256Digest sha256(std::initializer_list<std::string_view> parts) {
  sha256_ctx context;
  sha256_init(&context);
  for (std::string_view part : parts) {
    sha256_update(&context, part.size(), reinterpret_cast<const std::uint8_t*>(part.data()));
  }
  Sha256Digest digest;
  sha256_digest(&context, digest.size(), digest.data());
  return digest;
}

std::string hex_lower(const Sha256Digest& digest) {
  // nettle's base16 alphabet is lower-case.
  std::string hex(BASE16_ENCODE_LENGTH(digest.size()), '\0');
  base16_encode_update(hex.data(), digest.size(), digest.data());
  return hex;
}

std::string sha256_hex_prefix(std::initializer_list<std::string_view> parts, std::size_t count) {
  std::string hex = hex_lower(sha256(parts));
  if (count < hex.size()) hex.resize(count);
  return hex;
}

}  // namespace talmaris
