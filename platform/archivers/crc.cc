#include "platform/archivers/crc.h"

#include <array>

namespace archivers {

namespace {

template <typename T, T kPolynomial>
constexpr std::array<T, 256> make_table() {
  std::array<T, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    T c = static_cast<T>(i);
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? static_cast<T>((c >> 1) ^ kPolynomial) : static_cast<T>(c >> 1);
    table[i] = c;
  }
  return table;
}

constexpr auto kCrc32Table = make_table<std::uint32_t, 0xEDB88320u>();
constexpr auto kCrc16Table = make_table<std::uint16_t, 0xA001>();

}  // namespace

std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t length) {
  const auto* p = static_cast<const unsigned char*>(data);
  crc = ~crc;
  for (std::size_t i = 0; i < length; ++i) crc = kCrc32Table[(crc ^ p[i]) & 0xff] ^ (crc >> 8);
  return ~crc;
}

std::uint16_t crc16_update(std::uint16_t crc, const void* data, std::size_t length) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < length; ++i) {
    crc = static_cast<std::uint16_t>(kCrc16Table[(crc ^ p[i]) & 0xff] ^ (crc >> 8));
  }
  return crc;
}

}  // namespace archivers
