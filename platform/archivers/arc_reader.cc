#include "platform/archivers/arc_reader.h"

#include <cstring>

namespace archivers {

namespace {

constexpr unsigned char kMark = 0x1a;
constexpr int kLastMemberMethod = 19;

}  // namespace

Catalogue read_arc(Bytes b, const LetGo& let_go) {
  Catalogue cat;
  cat.format = Format::kArc;
  std::uint64_t pos = 0;
  for (;;) {
    if (!b.has(pos, 2) || b.data[pos] != kMark) {
      // A missing end mark after good members is tolerated as the era's
      // tools did; anything else is damage.
      cat.readable = !cat.members.empty();
      cat.damaged_tail = b.has(pos, 1);
      return cat;
    }
    const int method = b.data[pos + 1] & 0x7f;
    if (method == 0) {
      cat.readable = true;
      return cat;
    }
    const std::uint64_t header = method == 1 ? kArcOldHeaderSize : kArcHeaderSize;
    if (!b.has(pos, header)) {
      cat.readable = !cat.members.empty();
      cat.damaged_tail = true;
      return cat;
    }
    const unsigned char* p = b.at(pos);
    const std::uint64_t packed = le32(p + 15);
    if (method > kLastMemberMethod) {  // informational record or folder
      if (!b.has(pos + header, packed)) {
        cat.readable = !cat.members.empty();
        cat.damaged_tail = true;
        return cat;
      }
      pos += header + packed;
      continue;
    }
    Member m;
    m.method = method;
    const char* name = reinterpret_cast<const char*>(p + 2);
    m.stored_name.assign(name, strnlen(name, kArcNameField));
    m.packed = packed;
    m.dos_date = le16(p + 19);
    m.dos_time = le16(p + 21);
    m.crc = le16(p + 23);
    m.length = method == 1 ? packed : le32(p + 25);
    m.header_offset = pos;
    m.data_offset = pos + header;
    m.truncated = !b.has(m.data_offset, m.packed);
    const bool truncated = m.truncated;
    cat.members.push_back(std::move(m));
    if (truncated) {
      cat.readable = true;
      cat.damaged_tail = true;
      return cat;
    }
    let_go_now_and_then(cat.members.size(), let_go);
    pos += header + packed;
  }
}

const char* arc_method_name(int method) {
  switch (method) {
    case 1:
    case 2:
      return "Stored";
    case 3:
      return "Packed";
    case 4:
      return "Squeezed";
    case 5:
    case 6:
    case 7:
    case 8:
      return "Crunched";
    case 9:
      return "Squashed";
    case 10:
      return "Crushed";
    case 11:
      return "Distill";
    default:
      return "Unknown";
  }
}

}  // namespace archivers
