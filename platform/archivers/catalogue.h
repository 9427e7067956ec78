#pragma once
// What a header reader found in an archive: one plain record per entry, in
// archive order, and whether the archive could be read at all.

#include <cstdint>
#include <string>
#include <vector>

namespace archivers {

enum class Format { kZip, kLzh, kArc };

struct Member {
  std::string stored_name;  // the bytes as the header holds them (path included)
  std::string dos_name;     // the name shown and matched (filled by assign_dos_names)
  bool is_dir = false;      // folder entries are never shown
  bool is_link = false;     // a symbolic link: extracted as a file holding its text
  std::string link_text;    // LZH links keep their target in the header
  bool encrypted = false;
  bool truncated = false;             // its data run past the end of the file
  // ZIP: the local header matched the directory, and its bytes are its own
  // (no member earlier in the file reaches into them).
  bool header_ok = true;
  int method = 0;                     // ZIP and ARC method number; LZH: the digit of -lhN-
  std::string method_id;              // LZH: "-lh5-" as stored
  std::uint16_t flags = 0;            // ZIP general-purpose flags
  std::uint16_t version_needed = 20;  // ZIP
  std::uint64_t length = 0;           // uncompressed
  std::uint64_t packed = 0;           // compressed data bytes
  std::uint32_t crc = 0;              // CRC-32 (ZIP) or CRC-16 (ARC, LZH)
  std::uint16_t dos_date = 0;
  std::uint16_t dos_time = 0;
  std::uint8_t attributes = 0x20;   // DOS attribute byte
  std::uint64_t header_offset = 0;  // where the member's (local) header starts
  std::uint64_t data_offset = 0;    // where its compressed data start
};

struct Catalogue {
  Format format = Format::kZip;
  // False when the file is not an archive of the format, or its first header
  // (ZIP: its directory and its first local header) cannot be read.
  bool readable = false;
  // True when reading stopped at a damaged header after some members.
  bool damaged_tail = false;
  std::vector<Member> members;
};

}  // namespace archivers
