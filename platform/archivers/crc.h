#pragma once
// The two checksums of the archive families: CRC-32 (ZIP) and the CRC-16
// (polynomial 0xA001, reflected) shared by ARC/PAK and LZH.

#include <cstddef>
#include <cstdint>

namespace archivers {

// Continues a CRC-32 over more bytes; start with 0.
std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t length);
// Continues a CRC-16 over more bytes; start with 0.
std::uint16_t crc16_update(std::uint16_t crc, const void* data, std::size_t length);

}  // namespace archivers
