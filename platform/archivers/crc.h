#pragma once
// The two checksums of the archive families: CRC-32 (ZIP) and the CRC-16
// (polynomial 0xA001, reflected) shared by ARC/PAK and LZH.

#include <cstddef>
#include <cstdint>

namespace archivers {

// Continues a CRC-32 over more bytes; start with 0.
std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t length);
// The CRC-32 of two texts one after the other, from the CRC of each and
// the length of the second.
std::uint32_t crc32_combine(std::uint32_t first, std::uint32_t second, std::uint64_t second_length);
// Continues a CRC-16 over more bytes; start with 0.
std::uint16_t crc16_update(std::uint16_t crc, const void* data, std::size_t length);

}  // namespace archivers
