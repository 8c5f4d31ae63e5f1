// SHA-256 digests and their lower-case hexadecimal form.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace talmaris {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Returns SHA-256 (FIPS 180-4) of the concatenation of `parts`, in order, with
// nothing between them.
Sha256Digest sha256(std::initializer_list<std::string_view> parts);

// Returns the lower-case hexadecimal form of `digest`: two characters per
// byte, high nibble first, 64 characters in all.
std::string hex_lower(const Sha256Digest& digest);

// Returns the first `count` characters of hex_lower(sha256(parts)).
std::string sha256_hex_prefix(std::initializer_list<std::string_view> parts, std::size_t count);

}  // namespace talmaris
