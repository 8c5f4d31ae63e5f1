#include "talmaris/certificate_vault.h"

#include "talmaris/sha256.h"

namespace talmaris {

std::string provision_certificate(std::string_view domain) {
  std::string identifier(kCertificatePrefix);
  identifier += sha256_hex_prefix({domain, CURVE_SUFFIX}, 20);
  return identifier;
}

}  // namespace talmaris
