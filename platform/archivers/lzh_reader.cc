#include "platform/archivers/lzh_reader.h"

#include <sys/stat.h>

#include <ctime>

namespace archivers {

namespace {

// "-lh5-", "-lzs-", "-pm2-" ...: the fourth character is a digit or a small
// letter in every method there is, and a control byte there would end the
// listing's line early.
bool valid_method(std::string_view id) {
  if (id.size() != 5 || id[0] != '-' || id[4] != '-') return false;
  const char kind = id[3];
  return (id.substr(1, 2) == "lh" || id.substr(1, 2) == "lz" || id.substr(1, 2) == "pm") &&
         ((kind >= '0' && kind <= '9') || (kind >= 'a' && kind <= 'z'));
}

void set_unix_time(Member& m, std::uint32_t t) {
  std::time_t when = static_cast<std::time_t>(t);
  std::tm tm{};
  if (localtime_r(&when, &tm) == nullptr || tm.tm_year < 80) return;
  m.dos_date =
      static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  m.dos_time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

// Walks the extended headers that start with a size field at `pos`, inside
// [pos, end). Returns false when one runs past `end`. `total` gets the bytes
// the chain took, size fields included.
bool read_extended(Bytes b, std::uint64_t pos, std::uint64_t end, Member& m, std::string& dir,
                   std::uint64_t& total) {
  total = 0;
  for (;;) {
    if (pos + 2 > end) return false;
    const std::uint64_t size = le16(b.at(pos));
    total += 2;
    if (size == 0) return true;
    // The size counts the type byte, the data and the next size field.
    if (size < 3 || pos + 2 + size - 2 > end) return false;
    const std::uint64_t body = pos + 2;
    const unsigned type = b.data[body];
    const std::uint64_t data = body + 1, data_len = size - 3;
    switch (type) {
      case 0x01:
        m.stored_name.assign(b.text(data, data_len));
        break;
      case 0x02: {
        dir.assign(b.text(data, data_len));
        for (char& c : dir) {
          if (static_cast<unsigned char>(c) == 0xff) c = '/';
        }
        if (!dir.empty() && dir.back() != '/') dir.push_back('/');
        break;
      }
      case 0x40:
        if (data_len >= 1) m.attributes = b.data[data];
        break;
      case 0x50:
        if (data_len >= 2) {
          const unsigned mode = le16(b.at(data));
          if ((mode & S_IFMT) == S_IFLNK) m.is_link = true;
          if ((mode & S_IFMT) == S_IFDIR) m.is_dir = true;
        }
        break;
      case 0x54:
        if (data_len >= 4) set_unix_time(m, le32(b.at(data)));
        break;
      default:
        break;
    }
    total += size - 2;
    pos = body + size - 2;
  }
}

// A -lhd- entry named "link|target" is a symbolic link; `link` gets the target.
void split_link(Member& m, std::string& link) {
  const auto bar = m.stored_name.find('|');
  if (bar == std::string::npos) return;
  link = m.stored_name.substr(bar + 1);
  m.stored_name.resize(bar);
  m.is_link = true;
  m.is_dir = false;
}

// Reads one header at `pos`. Returns 1 for a member, 0 at the end mark, -1
// for a damaged header. `next` gets the offset of the following header.
int read_header(Bytes b, std::uint64_t pos, Member& m, std::uint64_t& next, std::string& link) {
  if (!b.has(pos, 1)) return 0;
  if (b.data[pos] == 0) return 0;
  if (!b.has(pos, 24)) return -1;
  const unsigned char* p = b.at(pos);
  const unsigned level = p[20];
  m.method_id.assign(b.text(pos + 2, 5));
  if (!valid_method(m.method_id) || level > 2) return -1;
  m.method = (m.method_id[3] >= '0' && m.method_id[3] <= '9') ? m.method_id[3] - '0' : -1;
  m.packed = le32(p + 7);
  m.length = le32(p + 11);
  m.header_offset = pos;
  std::string dir;
  if (level == 0 || level == 1) {
    const std::uint64_t header_size = p[0];
    if (header_size < 22 || !b.has(pos, header_size + 2)) return -1;
    unsigned sum = 0;
    for (std::uint64_t i = 2; i < header_size + 2; ++i) sum += b.data[pos + i];
    if ((sum & 0xff) != p[1]) return -1;
    m.dos_time = le16(p + 15);
    m.dos_date = le16(p + 17);
    m.attributes = p[19];
    const std::uint64_t name_len = p[21];
    if (22 + name_len + 2 > header_size + 2) return -1;
    m.stored_name.assign(b.text(pos + 22, name_len));
    for (char& c : m.stored_name) {
      if (c == '\\' || static_cast<unsigned char>(c) == 0xff) c = '/';
    }
    m.crc = le16(p + 22 + name_len);
    std::uint64_t data = pos + header_size + 2;
    if (level == 1) {
      // The base header ends with the first extended size field; the packed
      // size counts the extended headers too.
      std::uint64_t total = 0;
      if (!read_extended(b, data - 2, b.size, m, dir, total)) return -1;
      const std::uint64_t ext = total - 2;
      if (ext > m.packed) return -1;
      m.packed -= ext;
      data += ext;
    }
    m.data_offset = data;
  } else {
    const std::uint64_t header_size = le16(p);
    if (header_size < 26 || !b.has(pos, header_size)) return -1;
    set_unix_time(m, le32(p + 15));
    m.crc = le16(p + 21);
    std::uint64_t total = 0;
    if (!read_extended(b, pos + 24, pos + header_size, m, dir, total)) return -1;
    m.data_offset = pos + header_size;
  }
  if (m.method_id == "-lhd-") {
    m.is_dir = true;
    split_link(m, link);
    if (!m.is_link) m.stored_name = dir + m.stored_name;
  } else {
    m.stored_name = dir + m.stored_name;
  }
  m.truncated = !b.has(m.data_offset, m.packed);
  next = m.truncated ? b.size : m.data_offset + m.packed;
  return 1;
}

}  // namespace

WalkEnd walk_lzh(Bytes bytes, const OnMember& on_member, const LetGo& let_go) {
  WalkEnd end;
  std::uint64_t pos = 0, members = 0;
  for (;;) {
    Member m;
    std::uint64_t next = 0;
    std::string link;
    const int got = read_header(bytes, pos, m, next, link);
    if (got == 0) {
      // An empty file is no archive; an end mark alone (with nothing but
      // padding after it) is an empty one.
      bool padding = true;
      if (pos == 0) {
        for (std::uint64_t i = 0; i < bytes.size; ++i) padding = padding && bytes.data[i] == 0;
      }
      end.readable = bytes.size > 0 && padding;
      return end;
    }
    if (got < 0) {
      end.readable = members > 0;
      end.damaged_tail = members > 0;
      return end;
    }
    if (hand_over(m, link, on_member, let_go, members, end)) return end;
    pos = next;
  }
}

Catalogue read_lzh(Bytes bytes, const LetGo& let_go) {
  Catalogue cat;
  cat.format = Format::kLzh;
  const auto keep = [&cat](const Member& m, std::string_view link) {
    cat.members.push_back(m);
    if (link.empty()) return;
    cat.link_texts.emplace_back(link);
    cat.members.back().link_index = static_cast<std::uint32_t>(cat.link_texts.size());
  };
  const WalkEnd end = walk_lzh(bytes, keep, let_go);
  cat.readable = end.readable;
  cat.damaged_tail = end.damaged_tail;
  return cat;
}

}  // namespace archivers
