// SHA-256 and its lower-case hexadecimal form.
#include "internal/sha256.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace talmaris {
namespace {

struct DigestCase {
  const char* name;
  std::string message;
  const char* hex;
};

// GoogleTest finds this by argument-dependent lookup, so a failure shows the case's name and not,
// say, a million letters of message.
void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.name; }

class Sha256 : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Sha256, MatchesTheStandardsExamples) { EXPECT_EQ(hex_lower(sha256({GetParam().message})), GetParam().hex); }

INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha256,
    ::testing::Values(DigestCase{"Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
                      DigestCase{"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
                      DigestCase{"TwoBlocks448Bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                                 "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
                      DigestCase{"MillionAs", std::string(1000000, 'a'),
                                 "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    [](const ::testing::TestParamInfo<DigestCase>& info) { return std::string(info.param.name); });

TEST(Sha256, HashesThePartsJoinedWithNothingBetween) {
  // 73 bytes, one full 64-byte block and 9 bytes more, so the parts below can end before, at and
  // after the block boundary.
  const std::string joined = std::string(70, 'x') + "abc";
  const Sha256Digest whole = sha256({joined});
  // The second 'x' part straddles the boundary: its first byte fills the block that 63 bytes left
  // open, its other six start the next. Empty parts at the front and in the middle must change
  // nothing.
  EXPECT_EQ(sha256({"", std::string(63, 'x'), std::string(7, 'x'), "ab", "", "c"}), whole);
  // Here the first part is exactly one block, so the second starts a fresh one.
  EXPECT_EQ(sha256({std::string(64, 'x'), std::string(6, 'x') + "abc"}), whole);
  EXPECT_EQ(sha256({}), sha256({""}));
  // An empty view of no storage, after a part that leaves a block unfilled.
  EXPECT_EQ(sha256({"abc", std::string_view{}}), sha256({"abc"}));
  EXPECT_NE(sha256({"ab", "c"}), sha256({"ab", " ", "c"}));
}

TEST(HexLower, WritesTwoLowerCaseDigitsPerByteHighNibbleFirst) {
  Sha256Digest digest{};
  // The cast keeps the low eight bits: index 5 gives 0x55, index 17 gives 0x122 and so 0x22.
  for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<std::uint8_t>(i * 0x11 + (i >> 4));
  // These four pin the form: zero digits must stay, and 0x0f against 0xf0 would show swapped
  // nibbles.
  digest[0] = 0x00;
  digest[1] = 0x0f;
  digest[2] = 0xf0;
  digest[3] = 0xab;
  const std::string hex = hex_lower(digest);
  ASSERT_EQ(hex.size(), 64u);
  EXPECT_EQ(hex.substr(0, 8), "000ff0ab");
  EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
  for (std::size_t i = 0; i < digest.size(); ++i) {
    EXPECT_EQ(std::stoul(hex.substr(2 * i, 2), nullptr, 16), digest[i]) << "byte " << i;
  }
}

TEST(Sha256HexPrefix, KeepsTheFirstDigitsOfTheHexDigest) {
  const std::string full = hex_lower(sha256({"ab", "c"}));
  EXPECT_EQ(sha256_hex_prefix({"ab", "c"}, 10), "ba7816bf8f");
  EXPECT_EQ(sha256_hex_prefix({"abc"}, 0), "");
  EXPECT_EQ(sha256_hex_prefix({"abc"}, 64), full);
  // A length past the digest's 64 digits gives the whole digest.
  EXPECT_EQ(sha256_hex_prefix({"abc"}, 100), full);
}

}  // namespace
}  // namespace talmaris
