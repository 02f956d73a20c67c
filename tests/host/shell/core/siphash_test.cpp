#include "siphash.h"

#include <gtest/gtest.h>

#include <array>

#include <cstdint>
#include <string>

namespace shell {
namespace {

// The key 00 01 .. 0f and the message 00 01 .. (len - 1), as in the paper's
// example and the vectors published with the reference implementation.
constexpr std::uint64_t k_key0 = 0x0706050403020100ULL;
constexpr std::uint64_t k_key1 = 0x0f0e0d0c0b0a0908ULL;

std::string counting_message(std::size_t length) {
  std::string message;
  for (std::size_t i = 0; i < length; ++i)
    message.push_back(static_cast<char>(i));
  return message;
}

// SipHash-2-4 differs from 1-3 only in its round counts, so these published
// values check the shared initialisation, padding and both finalisations:
// 0xa129ca6149be45e5 is the paper's worked example (15 bytes); the others are
// entries 0 and 15 of the reference vectors, read as little-endian words.
TEST(SipHash, MatchesPublishedSipHash24Vectors) {
  EXPECT_EQ(siphash24_64(counting_message(15), k_key0, k_key1), 0xa129ca6149be45e5ULL);
  EXPECT_EQ(siphash24_64(counting_message(0), k_key0, k_key1), 0x726fdb47dd0e0e31ULL);
  EXPECT_EQ(siphash24_128(counting_message(0), k_key0, k_key1),
            (SipHash128{0xe6a825ba047f81a3ULL, 0x930255c71472f66dULL}));
  EXPECT_EQ(siphash24_128(counting_message(15), k_key0, k_key1),
            (SipHash128{0x11a8b03399e99354ULL, 0xd9c3cf970fec087eULL}));
}

// No SipHash-1-3 vectors are published with the algorithm. These come from a
// separate implementation written from the paper's description with the
// round counts as parameters, which reproduces every 2-4 vector above. The
// lengths cover an empty message, partial final blocks and whole blocks.
TEST(SipHash, MatchesDerivedSipHash13Vectors) {
  struct Case {
    std::size_t length;
    std::uint64_t bits64;
    SipHash128 bits128;
  };
  const auto cases = std::to_array<Case>({
      {0, 0xabac0158050fc4dcULL, {0xbea58827b2bc7ee7ULL, 0x013030dd6adb62fdULL}},
      {1, 0xc9f49bf37d57ca93ULL, {0xa8edd36004376ffcULL, 0x63f02f2bcc73055eULL}},
      {7, 0xd3927d989bb11140ULL, {0xc3e0aaf223b98410ULL, 0x77ab4808c82e2fa6ULL}},
      {8, 0x369095118d299a8eULL, {0xb4dae3d5e1fe12aaULL, 0x99c7f935ab164f72ULL}},
      {9, 0x25a48eb36c063de4ULL, {0x9439f32c04b8dd81ULL, 0x427c1394000e72f4ULL}},
      {15, 0xd320d86d2a519956ULL, {0x6c52bdb205557ec1ULL, 0x09017e1eeccd2129ULL}},
      {16, 0xcc4fdd1a7d908b66ULL, {0xeb8e511557d9a8d0ULL, 0x93179e3df8b013b5ULL}},
      {63, 0x9d199062b7bbb3a8ULL, {0x6f42fe4ee300584cULL, 0xad6052a70a6b9f07ULL}},
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string message = counting_message(c.length);
    EXPECT_EQ(siphash13_64(message, k_key0, k_key1), c.bits64);
    EXPECT_EQ(siphash13_128(message, k_key0, k_key1), c.bits128);
  }
}

// The asset table hashes its keys with key words (0, hash key).
TEST(SipHash, HashesTableKeysWithAZeroFirstKeyWord) {
  EXPECT_EQ(siphash13_128("/index.html", 0, 0xE207DE9EB6020399ULL),
            (SipHash128{0x67e90f015ba0187fULL, 0x8e34b778be836062ULL}));
  EXPECT_EQ(siphash13_128("/tevarion-logo.png", 0, 0x0123456789abcdefULL),
            (SipHash128{0x707995e95c26e81fULL, 0xbaa254b17baabc21ULL}));
}

} // namespace
} // namespace shell
