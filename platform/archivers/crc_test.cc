#include "platform/archivers/crc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace archivers {
namespace {

// The CRC-32 a bit at a time, straight from its definition: the oracle for
// the fast paths (eight bytes a step, and sixteen with carry-less multiplies).
std::uint32_t crc32_by_bits(std::uint32_t crc, const std::string& bytes) {
  crc = ~crc;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

TEST(Crc, KnownValues) {
  EXPECT_EQ(crc32_update(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(crc16_update(0, "123456789", 9), 0xBB3D);
  EXPECT_EQ(crc32_update(0, "", 0), 0u);
}

TEST(Crc, AnyLengthPlaceAndSplitGivesTheDefinedCrc32) {
  // Lengths round the fast paths' steps (8, 16, 64 bytes), at every
  // alignment, whole and continued from a split.
  std::mt19937 random(7);
  std::string data(70000, '\0');
  for (char& c : data) c = static_cast<char>(random());
  for (std::size_t length : {0u, 1u, 7u, 15u, 16u, 17u, 63u, 64u, 65u, 79u, 80u, 127u, 128u, 129u,
                             255u, 1000u, 4096u, 65537u}) {
    for (std::size_t offset = 0; offset < 17; ++offset) {
      const std::string piece = data.substr(offset, length);
      const std::uint32_t want = crc32_by_bits(0, piece);
      EXPECT_EQ(crc32_update(0, piece.data(), piece.size()), want) << length << "@" << offset;
      const std::size_t split = random() % (length + 1);
      const std::uint32_t head = crc32_update(0, piece.data(), split);
      EXPECT_EQ(crc32_update(head, piece.data() + split, length - split), want)
          << length << "@" << offset << " split " << split;
    }
  }
}

TEST(Crc, CombinedCrcIsTheCrcOfBothTexts) {
  std::mt19937 random(11);
  for (std::size_t first : {0u, 1u, 36u, 1000u}) {
    for (std::size_t second : {0u, 1u, 7u, 64u, 65u, 5000u, 1u << 20}) {
      std::string a(first, '\0'), b(second, '\0');
      for (char& c : a) c = static_cast<char>(random());
      for (char& c : b) c = static_cast<char>(random());
      EXPECT_EQ(crc32_combine(crc32_by_bits(0, a), crc32_by_bits(0, b), b.size()),
                crc32_by_bits(0, a + b))
          << first << " + " << second;
    }
  }
}

}  // namespace
}  // namespace archivers
