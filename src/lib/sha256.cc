// SHA-256 (FIPS 180-4) in plain C++, the same code on every platform. What
// a run hashes is under a kilobyte (an address and the pepper, a short
// digest text, a host name), a few compressions, so vector code would buy
// nothing a run can see; a library's would also bring its start-up work
// (a check of the processor's features, settings read from the environment)
// into every run, hashing or not.
#include "internal/sha256.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace talmaris {

namespace {

// The first 32 bits of the fractional parts of the cube roots of the first
// 64 primes.
constexpr std::uint32_t ROUND_CONSTANTS[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::size_t BLOCK_BYTES = 64;

std::uint32_t load_big_endian(const unsigned char* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
         std::uint32_t{bytes[3]};
}

// One round of the compression, given the round's constant plus its
// schedule word. Of the eight working variables it changes two, `d` (to the
// standard's new e) and `h` (to its new a); the others shift one place, which
// the next round's call does by naming them in another order, so that eight
// calls in a row bring every variable back to its own name.
inline void round(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t& d, std::uint32_t e, std::uint32_t f,
                  std::uint32_t g, std::uint32_t& h, std::uint32_t constant_and_word) {
  const std::uint32_t sum1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
  const std::uint32_t choose = (e & f) ^ (~e & g);
  const std::uint32_t t1 = h + sum1 + choose + constant_and_word;
  const std::uint32_t sum0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
  const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
  d += t1;
  h = t1 + sum0 + majority;
}

// One message in the making: the hash value, the bytes of a block not yet
// full, and the message's length so far.
class Hasher {
 public:
  void update(std::string_view part) {
    // An empty part may view no storage at all (a null pointer), which no
    // memcpy may be handed, even for no bytes.
    if (part.empty()) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(part.data());
    std::size_t size = part.size();
    length_ += size;
    if (buffered_ > 0) {
      const std::size_t taken = std::min(size, BLOCK_BYTES - buffered_);
      std::memcpy(buffer_ + buffered_, bytes, taken);
      buffered_ += taken;
      bytes += taken;
      size -= taken;
      if (buffered_ < BLOCK_BYTES) return;
      compress(buffer_);
      buffered_ = 0;
    }
    for (; size >= BLOCK_BYTES; bytes += BLOCK_BYTES, size -= BLOCK_BYTES) compress(bytes);
    if (size > 0) std::memcpy(buffer_, bytes, size);
    buffered_ = size;
  }

  // Pads the message (a one bit, zeros, its length in bits as 64 bits, big
  // endian) and returns the digest.
  Sha256Digest finish() {
    const std::uint64_t bits = length_ * 8;
    buffer_[buffered_++] = 0x80;
    if (buffered_ > BLOCK_BYTES - 8) {
      std::memset(buffer_ + buffered_, 0, BLOCK_BYTES - buffered_);
      compress(buffer_);
      buffered_ = 0;
    }
    std::memset(buffer_ + buffered_, 0, BLOCK_BYTES - 8 - buffered_);
    for (std::size_t i = 0; i < 8; ++i) buffer_[BLOCK_BYTES - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    compress(buffer_);
    Sha256Digest digest;
    for (std::size_t i = 0; i < digest.size(); ++i) {
      digest[i] = static_cast<std::uint8_t>(state_[i / 4] >> (24 - 8 * (i % 4)));
    }
    return digest;
  }

 private:
  void compress(const unsigned char* block) {
    std::uint32_t schedule[64];
    for (std::size_t t = 0; t < 16; ++t) schedule[t] = load_big_endian(block + 4 * t);
    for (std::size_t t = 16; t < 64; ++t) {
      const std::uint32_t s0 =
          std::rotr(schedule[t - 15], 7) ^ std::rotr(schedule[t - 15], 18) ^ (schedule[t - 15] >> 3);
      const std::uint32_t s1 =
          std::rotr(schedule[t - 2], 17) ^ std::rotr(schedule[t - 2], 19) ^ (schedule[t - 2] >> 10);
      schedule[t] = schedule[t - 16] + s0 + schedule[t - 7] + s1;
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (std::size_t t = 0; t < 64; t += 8) {
      round(a, b, c, d, e, f, g, h, ROUND_CONSTANTS[t] + schedule[t]);
      round(h, a, b, c, d, e, f, g, ROUND_CONSTANTS[t + 1] + schedule[t + 1]);
      round(g, h, a, b, c, d, e, f, ROUND_CONSTANTS[t + 2] + schedule[t + 2]);
      round(f, g, h, a, b, c, d, e, ROUND_CONSTANTS[t + 3] + schedule[t + 3]);
      round(e, f, g, h, a, b, c, d, ROUND_CONSTANTS[t + 4] + schedule[t + 4]);
      round(d, e, f, g, h, a, b, c, ROUND_CONSTANTS[t + 5] + schedule[t + 5]);
      round(c, d, e, f, g, h, a, b, ROUND_CONSTANTS[t + 6] + schedule[t + 6]);
      round(b, c, d, e, f, g, h, a, ROUND_CONSTANTS[t + 7] + schedule[t + 7]);
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
    state_[5] += f;
    state_[6] += g;
    state_[7] += h;
  }

  // The initial hash value: the first 32 bits of the fractional parts of the
  // square roots of the first 8 primes.
  std::uint32_t state_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  unsigned char buffer_[BLOCK_BYTES] = {};
  std::size_t buffered_ = 0;
  // In bytes; the standard's length in bits is this times 8, modulo 2^64.
  std::uint64_t length_ = 0;
};

}  // namespace

Sha256Digest sha256(std::initializer_list<std::string_view> parts) {
  Hasher hasher;
  for (const std::string_view part : parts) hasher.update(part);
  return hasher.finish();
}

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
