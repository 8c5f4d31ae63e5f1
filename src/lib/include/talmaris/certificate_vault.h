// The certificate-identifier vault.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talmaris {

inline constexpr std::string_view CURVE_SUFFIX = "_KZW_PARABOLAS_FIELD_Q733";
inline constexpr std::string_view CERTIFICATE_PREFIX = "TLS-ECC-P256-";
// The hex digits of the hash that follow the prefix.
inline constexpr std::size_t CERTIFICATE_HEX_DIGITS = 20;

// Returns the identifier of the P-256 certificate for `domain`:
// "TLS-ECC-P256-" and the first 20 lower-case hex digits of
// SHA-256(domain bytes, then CURVE_SUFFIX), 33 characters in all. The domain is
// not normalised: case, spaces and a trailing dot all count. Pure.
std::string provision_certificate(std::string_view domain);

}  // namespace talmaris
