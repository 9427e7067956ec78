#include "platform/archivers/zip_reader.h"

#include <sys/stat.h>

#include <algorithm>

namespace archivers {

namespace {

constexpr std::uint32_t kLocalSig = 0x04034b50;
constexpr std::uint32_t kCentralSig = 0x02014b50;
constexpr std::uint32_t kEndSig = 0x06054b50;
constexpr std::uint32_t kEnd64Sig = 0x06064b50;
constexpr std::uint32_t kLocator64Sig = 0x07064b50;
constexpr std::uint32_t kDescriptorSig = 0x08074b50;
constexpr std::uint64_t kLocalSize = 30;
constexpr std::uint64_t kCentralSize = 46;
constexpr std::uint64_t kEndSize = 22;

bool sig_at(Bytes b, std::uint64_t offset, std::uint32_t sig) {
  return b.has(offset, 4) && le32(b.at(offset)) == sig;
}

bool name_is_dir(const std::string& name) {
  return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

// The fields the local and the central header share, in the same order:
// version needed, flags, method, time, date, CRC, packed and full size.
// `p` is where the version needed stands in the header.
void read_shared_fields(const unsigned char* p, Member& m) {
  m.version_needed = le16(p);
  m.flags = le16(p + 2);
  m.method = le16(p + 4);
  m.dos_time = le16(p + 6);
  m.dos_date = le16(p + 8);
  m.crc = le32(p + 10);
  m.packed = le32(p + 14);
  m.length = le32(p + 18);
}

// Applies a ZIP64 extra field to the values that were saturated.
void apply_zip64(Bytes b, std::uint64_t extra, std::uint64_t extra_len, bool want_length,
                 bool want_packed, bool want_offset, Member& m) {
  std::uint64_t pos = extra;
  const std::uint64_t end = extra + extra_len;
  while (pos + 4 <= end) {
    const std::uint16_t id = le16(b.at(pos));
    const std::uint16_t len = le16(b.at(pos + 2));
    const std::uint64_t body = pos + 4;
    if (body + len > end) return;
    if (id == 0x0001) {
      std::uint64_t q = body;
      auto take = [&](std::uint64_t& field) {
        if (q + 8 <= body + len) {
          field = le64(b.at(q));
          q += 8;
        }
      };
      if (want_length) take(m.length);
      if (want_packed) take(m.packed);
      if (want_offset) take(m.header_offset);
      return;
    }
    pos = body + len;
  }
}

// Fills the data offset from the local header at m.header_offset; false when
// no local header is there.
bool check_local(Bytes b, Member& m) {
  if (!b.has(m.header_offset, kLocalSize) || !sig_at(b, m.header_offset, kLocalSig)) return false;
  const unsigned char* p = b.at(m.header_offset);
  m.data_offset = m.header_offset + kLocalSize + le16(p + 26) + le16(p + 28);
  return true;
}

// The directory's entries are whole: each has its signature, and its name,
// extra field and comment end inside the file. Only a whole directory is
// read; else the local headers are.
bool central_whole(Bytes b, std::uint64_t pos, std::uint64_t count, const LetGo& let_go) {
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!b.has(pos, kCentralSize) || !sig_at(b, pos, kCentralSig)) return false;
    const unsigned char* p = b.at(pos);
    const std::uint64_t rest =
        std::uint64_t{le16(p + 28)} + le16(p + 30) + std::uint64_t{le16(p + 32)};
    if (!b.has(pos + kCentralSize, rest)) return false;
    pos += kCentralSize + rest;
    let_go_now_and_then(i + 1, let_go);
  }
  return true;
}

// Reads the local header that `m` points at; when there is none there and
// data in front of the archive shift every offset, the one `shift` further.
void read_local(Bytes b, std::uint64_t shift, Member& m) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1) {
      if (shift == 0 || m.header_ok) return;
      m.header_offset += shift;
    }
    m.header_ok = check_local(b, m);
    if (!m.header_ok) m.data_offset = m.header_offset;
    m.truncated = !b.has(m.data_offset, m.packed);
  }
}

// Reads a whole directory (see central_whole).
void read_central(Bytes b, std::uint64_t cd_offset, std::uint64_t count, std::uint64_t shift,
                  bool local_headers, const OnMember& on_member, const LetGo& let_go) {
  std::uint64_t pos = cd_offset;
  for (std::uint64_t i = 0; i < count; ++i) {
    const unsigned char* p = b.at(pos);
    const std::uint64_t name_len = le16(p + 28), extra_len = le16(p + 30),
                        comment_len = le16(p + 32);
    Member m;
    const unsigned made_by_host = p[5];
    read_shared_fields(p + 6, m);
    const std::uint32_t external = le32(p + 38);
    m.header_offset = le32(p + 42);
    m.stored_name.assign(b.text(pos + kCentralSize, name_len));
    apply_zip64(b, pos + kCentralSize + name_len, extra_len, m.length == 0xffffffffu,
                m.packed == 0xffffffffu, m.header_offset == 0xffffffffu, m);
    m.encrypted = (m.flags & 1) != 0;
    m.attributes = static_cast<std::uint8_t>(external & 0xff);
    if (made_by_host == 3) {  // Unix: the mode is in the high half
      const std::uint32_t mode = external >> 16;
      if ((mode & S_IFMT) == S_IFLNK) m.is_link = true;
      if ((mode & S_IFMT) == S_IFDIR) m.is_dir = true;
      if (mode != 0 && (mode & S_IWUSR) == 0) m.attributes |= 0x01;
    }
    if ((m.attributes & 0x10) != 0 || name_is_dir(m.stored_name)) m.is_dir = true;
    if (local_headers) read_local(b, shift, m);
    on_member(m, {});
    let_go_now_and_then(i + 1, let_go);
    pos += kCentralSize + name_len + extra_len + comment_len;
  }
}

// A member's bytes run from its local header to the end of its data, and no
// two members of a real archive share any. A directory whose entries point
// into one another's bytes (the same data listed under many names, each
// claiming gigabytes) would make every test copy and inflate those bytes once
// per entry: the entries after the first to claim them are damaged.
void mark_overlaps(std::vector<Member>& members) {
  std::vector<Member*> order;
  order.reserve(members.size());
  for (Member& m : members) {
    if (m.header_ok && !m.truncated) order.push_back(&m);
  }
  std::stable_sort(order.begin(), order.end(), [](const Member* a, const Member* b) {
    return a->header_offset < b->header_offset;
  });
  std::uint64_t claimed = 0;  // the end of the bytes that earlier members own
  for (Member* m : order) {
    if (m->header_offset < claimed) {
      m->header_ok = false;
      continue;
    }
    claimed = m->data_offset + m->packed;
  }
}

// The end-of-directory record: its offset, or size when there is none.
std::uint64_t find_end(Bytes b) {
  if (b.size < kEndSize) return b.size;
  const std::uint64_t lowest = b.size > kEndSize + 0xffff ? b.size - kEndSize - 0xffff : 0;
  for (std::uint64_t pos = b.size - kEndSize + 1; pos-- > lowest;) {
    if (b.data[pos] == 'P' && sig_at(b, pos, kEndSig)) return pos;
  }
  return b.size;
}

// Told the directory's number of entries before its first member is read.
using OnCount = std::function<void(std::uint64_t)>;

// False, with no member visited, when there is no whole directory.
bool read_from_directory(Bytes b, bool local_headers, const OnMember& on_member,
                         const LetGo& let_go, const OnCount& on_count,
                         std::uint64_t* shift_found = nullptr) {
  const std::uint64_t end = find_end(b);
  if (end == b.size) return false;
  const unsigned char* p = b.at(end);
  std::uint64_t count = le16(p + 10);
  std::uint64_t cd_size = le32(p + 12);
  std::uint64_t cd_offset = le32(p + 16);
  if ((count == 0xffff || cd_size == 0xffffffffu || cd_offset == 0xffffffffu) && end >= 20 &&
      sig_at(b, end - 20, kLocator64Sig)) {
    const std::uint64_t rec = le64(b.at(end - 20 + 8));
    if (b.has(rec, 56) && sig_at(b, rec, kEnd64Sig)) {
      count = le64(b.at(rec + 32));
      cd_size = le64(b.at(rec + 40));
      cd_offset = le64(b.at(rec + 48));
    }
  }
  if (count > b.size / kCentralSize) return false;
  // Data in front of the archive (a self-extractor) shifts every offset.
  std::uint64_t shift = 0;
  if (!sig_at(b, cd_offset, kCentralSig) && count > 0 && end >= cd_size &&
      end - cd_size > cd_offset && sig_at(b, end - cd_size, kCentralSig)) {
    shift = end - cd_size - cd_offset;
  }
  if (count > 0 && !sig_at(b, cd_offset + shift, kCentralSig)) return false;
  if (shift_found != nullptr) *shift_found = shift;
  if (!central_whole(b, cd_offset + shift, count, let_go)) return false;
  if (on_count) on_count(count);
  read_central(b, cd_offset + shift, count, shift, local_headers, on_member, let_go);
  return true;
}

// Finds where the data of a member written with a trailing data descriptor
// end: the first descriptor whose compressed size matches the distance.
bool find_descriptor(Bytes b, Member& m, std::uint64_t& next) {
  for (std::uint64_t pos = m.data_offset; b.has(pos, 16); ++pos) {
    if (b.data[pos] != 'P' || !sig_at(b, pos, kDescriptorSig)) continue;
    if (le32(b.at(pos + 8)) != pos - m.data_offset) continue;
    m.crc = le32(b.at(pos + 4));
    m.packed = pos - m.data_offset;
    m.length = le32(b.at(pos + 12));
    next = pos + 16;
    return true;
  }
  return false;
}

WalkEnd read_from_local_headers(Bytes b, const OnMember& on_member, const LetGo& let_go) {
  WalkEnd end;
  std::uint64_t members = 0;
  const auto visit = [&](const Member& m) {
    on_member(m, {});
    ++members;
    end.readable = true;
  };
  std::uint64_t pos = 0;
  while (b.has(pos, kLocalSize) && sig_at(b, pos, kLocalSig)) {
    const unsigned char* p = b.at(pos);
    const std::uint64_t name_len = le16(p + 26), extra_len = le16(p + 28);
    if (!b.has(pos + kLocalSize, name_len + extra_len)) {
      end.damaged_tail = true;
      return end;
    }
    Member m;
    read_shared_fields(p + 4, m);
    m.header_offset = pos;
    m.data_offset = pos + kLocalSize + name_len + extra_len;
    m.stored_name.assign(b.text(pos + kLocalSize, name_len));
    apply_zip64(b, pos + kLocalSize + name_len, extra_len, m.length == 0xffffffffu,
                m.packed == 0xffffffffu, false, m);
    m.encrypted = (m.flags & 1) != 0;
    m.is_dir = name_is_dir(m.stored_name);
    std::uint64_t next = m.data_offset + m.packed;
    if ((m.flags & 8) != 0 && m.packed == 0 && !find_descriptor(b, m, next)) {
      m.truncated = true;
      visit(m);
      end.damaged_tail = true;
      return end;
    }
    if ((m.flags & 8) != 0 && sig_at(b, next, kDescriptorSig)) next += 16;
    m.truncated = !b.has(m.data_offset, m.packed);
    // A member whose data run past the end is the last: a ZIP64 size can be
    // so large that the next header's offset wraps round to one already read.
    const bool last = m.truncated || !b.has(next, 0);
    visit(m);
    if (last) return end;
    let_go_now_and_then(members, let_go);
    pos = next;
  }
  if (members > 0 && !sig_at(b, pos, kCentralSig)) end.damaged_tail = true;
  return end;
}

}  // namespace

Catalogue read_zip(Bytes bytes, const LetGo& let_go) {
  Catalogue cat;
  cat.format = Format::kZip;
  const auto keep = [&cat](const Member& m, std::string_view) { cat.members.push_back(m); };
  const auto reserve = [&cat](std::uint64_t count) {
    cat.members.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, 65536)));
  };
  if (read_from_directory(bytes, true, keep, let_go, reserve)) {
    cat.readable = true;
    mark_overlaps(cat.members);
    return cat;
  }
  const WalkEnd end = read_from_local_headers(bytes, keep, let_go);
  cat.readable = end.readable;
  cat.damaged_tail = end.damaged_tail;
  return cat;
}

WalkEnd walk_zip(Bytes bytes, const OnMember& on_member, const LetGo& let_go, bool local_headers) {
  if (read_from_directory(bytes, local_headers, on_member, let_go, nullptr)) return {true, false};
  return read_from_local_headers(bytes, on_member, let_go);
}

bool pick_zip_member(Bytes b, const std::function<bool(const Member&)>& wanted, Member& found) {
  // Where every member's bytes start, and how many its directory entry says
  // it has: enough to tell which members could reach into the one picked.
  struct Span {
    std::uint64_t offset, packed;
  };
  std::vector<Span> spans;
  std::size_t picked = 0, seen = 0;
  bool any = false;
  std::uint64_t shift = 0;
  const auto visit = [&](const Member& m, std::string_view) {
    if (!any && !m.is_dir && wanted(m)) {
      found = m;
      picked = seen;
      any = true;
    }
    spans.push_back({m.header_offset, m.packed});
    ++seen;
  };
  if (!read_from_directory(b, false, visit, {}, nullptr, &shift) || !any || shift != 0) {
    return false;
  }
  if (!check_local(b, found)) return false;
  found.truncated = !b.has(found.data_offset, found.packed);
  // read_zip lets the first of two members whose bytes meet keep them, in
  // the order of their offsets. A member that starts before the one picked
  // reaches it only when its local header, its names and its data run past
  // the picked one's start; only those that could are read, and when one
  // does (or shares its start), the whole archive decides.
  constexpr std::uint64_t kMostHeader = kLocalSize + 0xffff + 0xffff;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Span& s = spans[i];
    if (i == picked || s.offset > found.header_offset) continue;
    if (s.offset == found.header_offset) return false;
    const std::uint64_t gap = found.header_offset - s.offset;
    if (gap > kMostHeader && s.packed <= gap - kMostHeader) continue;
    Member other;
    other.header_offset = s.offset;
    other.packed = s.packed;
    // Without its local header, or with its data past the end, it owns no bytes.
    if (!check_local(b, other) || !b.has(other.data_offset, other.packed)) continue;
    if (other.data_offset + other.packed > found.header_offset) return false;
  }
  return true;
}

const char* zip_method_name(const Member& m) {
  static const char* const kDeflate[] = {"DeflatN", "DeflatX", "DeflatF", "DeflatS"};
  switch (m.method) {
    case 0:
      return "Stored";
    case 1:
      return "Shrunk";
    case 2:
      return "Reduce1";
    case 3:
      return "Reduce2";
    case 4:
      return "Reduce3";
    case 5:
      return "Reduce4";
    case 6:
      return "Implode";
    case 8:
      return kDeflate[(m.flags >> 1) & 3];
    case 9:
      return "Deflt64";
    case 12:
      return "BZip2";
    case 14:
      return "LZMA";
    default:
      return "Unknown";
  }
}

}  // namespace archivers
