// SHA-256 on Linux: nettle's.
#include <nettle/sha2.h>

#include "internal/sha256.h"

namespace talmaris {

// Feeds the parts in order into one context with nothing between them, so {"ab", "c"} and {"a",
// "bc"} give the same digest.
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

}  // namespace talmaris
