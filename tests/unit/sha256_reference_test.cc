// SHA-256 against nettle's, the reference, on every length from empty to
// several blocks: each length puts the padding's one bit and the 64-bit
// length at another place of the last block, or of a block of their own (a
// message of 56 to 63 bytes leaves no room for the length after the one
// bit), and a message given in parts splits blocks at every place.
#include <gtest/gtest.h>
#include <nettle/sha2.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/sha256.h"

namespace talmaris {
namespace {

Sha256Digest nettle_sha256(std::string_view message) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, message.size(), reinterpret_cast<const std::uint8_t*>(message.data()));
  Sha256Digest digest;
  sha256_digest(&context, digest.size(), digest.data());
  return digest;
}

// A message of `size` bytes in which every byte value occurs.
std::string message_of(std::size_t size) {
  std::string message(size, '\0');
  for (std::size_t i = 0; i < size; ++i) message[i] = static_cast<char>((i * 167 + size) & 0xff);
  return message;
}

TEST(Sha256Reference, AgreesWithNettleOnEveryLengthUpToFiveBlocks) {
  constexpr std::size_t BLOCK_BYTES = 64;
  for (std::size_t size = 0; size <= 5 * BLOCK_BYTES; ++size) {
    const std::string message = message_of(size);
    EXPECT_EQ(hex_lower(sha256({message})), hex_lower(nettle_sha256(message))) << size << " bytes";
  }
}

TEST(Sha256Reference, AgreesWithNettleOnMessagesInTwoPartsSplitAnywhere) {
  for (const std::size_t size : {55, 56, 63, 64, 65, 119, 120, 127, 128, 200}) {
    const std::string message = message_of(size);
    const std::string expected = hex_lower(nettle_sha256(message));
    for (std::size_t split = 0; split <= size; ++split) {
      const std::string_view view(message);
      EXPECT_EQ(hex_lower(sha256({view.substr(0, split), view.substr(split)})), expected)
          << size << " bytes split at " << split;
    }
  }
}

}  // namespace
}  // namespace talmaris
