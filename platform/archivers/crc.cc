#include "platform/archivers/crc.h"

#include <array>
#include <bit>
#include <cstring>

namespace archivers {

namespace {

// Both checksums are reflected CRCs, computed eight bytes a step ("slicing
// by eight"): table k gives the CRC of a byte followed by k zero bytes, so
// eight lookups replace eight dependent steps of the one-table loop.
template <typename T, T kPolynomial>
constexpr std::array<std::array<T, 256>, 8> make_tables() {
  std::array<std::array<T, 256>, 8> tables{};
  for (unsigned i = 0; i < 256; ++i) {
    T c = static_cast<T>(i);
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? static_cast<T>((c >> 1) ^ kPolynomial) : static_cast<T>(c >> 1);
    tables[0][i] = c;
  }
  for (unsigned i = 0; i < 256; ++i) {
    for (int t = 1; t < 8; ++t) {
      const T prev = tables[t - 1][i];
      tables[t][i] = static_cast<T>(tables[0][prev & 0xff] ^ (prev >> 8));
    }
  }
  return tables;
}

constexpr auto kCrc32 = make_tables<std::uint32_t, 0xEDB88320u>();
constexpr auto kCrc16 = make_tables<std::uint16_t, 0xA001>();

// The running CRC (kept in the low bits of a 32-bit word) over `length`
// bytes. The bytes are read as little-endian words, as the tables assume.
template <typename T>
std::uint32_t update(const std::array<std::array<T, 256>, 8>& t, std::uint32_t crc,
                     const unsigned char* p, std::size_t length) {
  while (length >= 8) {
    std::uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + 4, 4);
    if constexpr (std::endian::native == std::endian::big) {
      lo = __builtin_bswap32(lo);
      hi = __builtin_bswap32(hi);
    }
    lo ^= crc;
    crc = static_cast<std::uint32_t>(
        t[7][lo & 0xff] ^ t[6][(lo >> 8) & 0xff] ^ t[5][(lo >> 16) & 0xff] ^ t[4][lo >> 24] ^
        t[3][hi & 0xff] ^ t[2][(hi >> 8) & 0xff] ^ t[1][(hi >> 16) & 0xff] ^ t[0][hi >> 24]);
    p += 8;
    length -= 8;
  }
  for (std::size_t i = 0; i < length; ++i) crc = t[0][(crc ^ p[i]) & 0xff] ^ (crc >> 8);
  return crc;
}

}  // namespace

std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t length) {
  return ~update(kCrc32, ~crc, static_cast<const unsigned char*>(data), length);
}

std::uint16_t crc16_update(std::uint16_t crc, const void* data, std::size_t length) {
  return static_cast<std::uint16_t>(
      update(kCrc16, crc, static_cast<const unsigned char*>(data), length));
}

}  // namespace archivers
