/*
 * Walks an archive from its first byte, each header giving the distance to the next, until an end
 * mark, damage or a member cut short. walk_arc passes members to a callback one at a time, and
 * read_arc collects them through it. Every field is read only after a range check, since Bytes::at
 * makes none.
 */
#include "platform/archivers/arc_reader.h"

#include <cstring>

namespace archivers {

namespace {

constexpr unsigned char kMark = 0x1a;
constexpr int kLastMemberMethod = 19;

}  // namespace

WalkEnd walk_arc(Bytes b, const OnMember& on_member, const LetGo& let_go) {
  WalkEnd end;
  std::uint64_t pos = 0, members = 0;
  for (;;) {
    if (!b.has(pos, 2) || b.data[pos] != kMark) {
      // A missing end mark after good members is tolerated as the era's
      // tools did; anything else is damage.
      end.readable = members > 0;
      end.damaged_tail = b.has(pos, 1);
      return end;
    }
    // The top bit is ignored: 0x88 reads as method 8.
    const int method = b.data[pos + 1] & 0x7f;
    // An end mark in first place makes a readable archive with no members.
    if (method == 0) {
      end.readable = true;
      return end;
    }
    const std::uint64_t header = method == 1 ? kArcOldHeaderSize : kArcHeaderSize;
    if (!b.has(pos, header)) {
      end.readable = members > 0;
      end.damaged_tail = true;
      return end;
    }
    const unsigned char* p = b.at(pos);
    const std::uint64_t packed = le32(p + 15);
    // These records aren't counted as members, so they alone don't make an archive without an end
    // mark readable.
    if (method > kLastMemberMethod) {  // informational record or folder
      if (!b.has(pos + header, packed)) {
        end.readable = members > 0;
        end.damaged_tail = true;
        return end;
      }
      pos += header + packed;
      continue;
    }
    Member m;
    m.method = method;
    const char* name = reinterpret_cast<const char*>(p + 2);
    // A name may fill all 13 bytes with no terminator.
    m.stored_name.assign(name, strnlen(name, kArcNameField));
    m.packed = packed;
    m.dos_date = le16(p + 19);
    m.dos_time = le16(p + 21);
    m.crc = le16(p + 23);
    // Method 1 headers end at byte 25, where the length field would start.
    m.length = method == 1 ? packed : le32(p + 25);
    m.header_offset = pos;
    m.data_offset = pos + header;
    m.truncated = !b.has(m.data_offset, m.packed);
    if (hand_over(m, {}, on_member, let_go, members, end)) return end;
    pos += header + packed;
  }
}

// Copies each record, as it lasts only for the call. An unreadable result has no members.
Catalogue read_arc(Bytes bytes, const LetGo& let_go) {
  Catalogue cat;
  cat.format = Format::kArc;
  const WalkEnd end = walk_arc(
      bytes, [&cat](const Member& m, std::string_view) { cat.members.push_back(m); }, let_go);
  cat.readable = end.readable;
  cat.damaged_tail = end.damaged_tail;
  return cat;
}

// Methods 12 to 19 are listed as members but named "Unknown".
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
