#pragma once
// Little-endian field access over archive bytes that the caller has already
// checked to be in range, and the matching writers for building headers.

#include <cstdint>
#include <string>
#include <string_view>

namespace archivers {

inline std::uint16_t le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t le64(const unsigned char* p) {
  return static_cast<std::uint64_t>(le32(p)) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}

inline void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>((v >> 8) & 0xff));
}
inline void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// A bounds-checked view over a whole archive file.
struct Bytes {
  const unsigned char* data = nullptr;
  std::uint64_t size = 0;

  // True when [offset, offset + length) lies inside the bytes.
  bool has(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size && length <= size - offset;
  }
  const unsigned char* at(std::uint64_t offset) const { return data + offset; }
  std::string_view text(std::uint64_t offset, std::uint64_t length) const {
    return {reinterpret_cast<const char*>(data + offset), static_cast<std::size_t>(length)};
  }
};

}  // namespace archivers
