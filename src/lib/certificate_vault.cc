/*
 * Derives the identifier by hashing alone, so equal domain bytes give the same identifier every
 * time.
 */
#include "talmaris/certificate_vault.h"

#include "internal/sha256.h"

namespace talmaris {

std::string provision_certificate(std::string_view domain) {
  std::string identifier(CERTIFICATE_PREFIX);
  identifier += sha256_hex_prefix({domain, CURVE_SUFFIX}, CERTIFICATE_HEX_DIGITS);
  return identifier;
}

}  // namespace talmaris
