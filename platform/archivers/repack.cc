#include "platform/archivers/repack.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/archivers/arc_reader.h"
#include "platform/archivers/crc.h"

namespace archivers {

namespace {

// Builds a Repacked: `out()` is the header text being written, `data()`
// refers to a member's data where they lie. The header text of the whole
// copy goes into one block; each run of it between two members' data is a
// piece.
class Builder {
 public:
  explicit Builder(std::size_t own_bytes) { r_.own.reserve(own_bytes); }
  std::string& out() { return r_.own; }
  void data(const Member& m) {
    if (m.packed == 0) return;
    close_own();
    r_.pieces.push_back({false, m.data_offset, m.packed});
    data_bytes_ += m.packed;
  }
  // The bytes so far.
  std::uint64_t size() const { return r_.own.size() + data_bytes_; }
  Repacked take() {
    close_own();
    return std::move(r_);
  }

 private:
  void close_own() {
    if (r_.own.size() > own_start_) {
      r_.pieces.push_back({true, own_start_, r_.own.size() - own_start_});
      own_start_ = r_.own.size();
    }
  }
  Repacked r_;
  std::size_t own_start_ = 0;
  std::uint64_t data_bytes_ = 0;
};

// What an entry of the copy says of its data: the fields the local and the
// central header share.
struct EntryFields {
  std::uint16_t version_needed = 10;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t dos_time = 0;
  std::uint16_t dos_date = 0;
  std::uint32_t crc = 0;
  std::uint64_t packed = 0;
  std::uint64_t length = 0;
};

EntryFields fields_of(const Member& m) {
  return {m.version_needed, m.flags,    static_cast<std::uint16_t>(m.method),
          m.dos_time,       m.dos_date, m.crc,
          m.packed,         m.length};
}

// A stored entry that holds `text`.
EntryFields stored_fields(const std::string& text) {
  EntryFields f;
  f.crc = crc32_update(0, text.data(), text.size());
  f.packed = f.length = text.size();
  return f;
}

// The shared fields in their order, up to the name's length: version
// needed, flags, method, time, date, CRC, packed and full size.
void put_shared_fields(std::string& out, const EntryFields& f, std::uint16_t flags,
                       const std::string& name) {
  put16(out, f.version_needed);
  put16(out, flags);
  put16(out, f.method);
  put16(out, f.dos_time);
  put16(out, f.dos_date);
  put32(out, f.crc);
  put32(out, static_cast<std::uint32_t>(f.packed));
  put32(out, static_cast<std::uint32_t>(f.length));
  put16(out, static_cast<std::uint32_t>(name.size()));
}

// The local header and the directory entry of one entry of the copy, its
// data added by the caller.
void put_zip_entry(Builder& build, std::string& directory, const EntryFields& fields,
                   const std::string& name, std::uint32_t offset) {
  std::string& out = build.out();
  // Only the compression option bits stay: no descriptor, no encryption,
  // no UTF-8 flag.
  const std::uint16_t flags = fields.flags & 0x0006;
  put32(out, 0x04034b50);
  put_shared_fields(out, fields, flags, name);
  put16(out, 0);
  out += name;

  put32(directory, 0x02014b50);
  put16(directory, 20);  // made by DOS, so no Unix mode is read
  put_shared_fields(directory, fields, flags, name);
  put16(directory, 0);
  put16(directory, 0);
  put16(directory, 0);
  put16(directory, 0);
  put32(directory, 0x20);
  put32(directory, offset);
  directory += name;
}

// A deflated member's marker goes in front of its deflate stream as a
// stored block of its own, not the last (a header byte, then the length
// and its complement): inflating makes the marker, then the member.
constexpr std::size_t kStoredBlockHeader = 5;

// Whether member `m` can carry its marker in its own data: a stored
// member's data are its bytes, and a deflate stream may begin with a stored
// block; the sizes must still fit their 32-bit fields.
bool carries_marker(const Member& m, std::size_t text_size) {
  constexpr std::uint64_t kRoom = 0xffffffffu - 64;
  if (m.method != 0 && m.method != 8) return false;
  return m.packed + kStoredBlockHeader + text_size < kRoom && m.length + text_size < kRoom;
}

Repacked zip_copy(const std::vector<const Member*>& members, const std::string& marker) {
  // A member's two headers with its five-digit name, and its marker.
  const std::size_t per_member = 30 + 46 + 2 * 6 + (marker.empty() ? 0 : 48);
  Builder build(members.size() * per_member + 256);
  std::string directory;
  directory.reserve(members.size() * 52 + 128);
  std::size_t entries = 0;
  const auto put_stored = [&](const std::string& text, const std::string& name) {
    put_zip_entry(build, directory, stored_fields(text), name,
                  static_cast<std::uint32_t>(build.size()));
    build.out() += text;
    ++entries;
  };
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Member& m = *members[i];
    const std::string name = repacked_name(i + 1);
    EntryFields fields = fields_of(m);
    std::string prefix;
    if (!marker.empty()) {
      const std::string text = marker_text(marker, i + 1);
      if (!carries_marker(m, text.size())) {
        // A member of another method gets a stored member in front of it.
        put_stored(text, name + ".mrk");
      } else {
        if (m.method == 8) {
          prefix.push_back('\0');
          put16(prefix, static_cast<std::uint32_t>(text.size()));
          put16(prefix, static_cast<std::uint32_t>(~text.size() & 0xffff));
        }
        prefix += text;
        fields.crc = crc32_combine(crc32_update(0, text.data(), text.size()), m.crc, m.length);
        fields.packed += prefix.size();
        fields.length += text.size();
      }
    }
    put_zip_entry(build, directory, fields, name, static_cast<std::uint32_t>(build.size()));
    build.out() += prefix;
    build.data(m);
    ++entries;
  }
  // The last member's bytes end where a last marker begins.
  if (!marker.empty()) put_stored(marker_text(marker, members.size() + 1), "end.mrk");
  const std::uint32_t cd_offset = static_cast<std::uint32_t>(build.size());
  std::string& out = build.out();
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries));
  put16(out, static_cast<std::uint32_t>(entries));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, cd_offset);
  put16(out, 0);
  return build.take();
}

}  // namespace

Repacked repack_lzh(const std::vector<const Member*>& members) {
  Builder build(members.size() * 32 + 1);
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Member& m = *members[i];
    const std::string name = repacked_name(i + 1);
    std::string header;
    header += m.method_id.size() == 5 ? m.method_id.str() : std::string("-lh0-");
    put32(header, static_cast<std::uint32_t>(m.packed));
    put32(header, static_cast<std::uint32_t>(m.length));
    put16(header, m.dos_time);
    put16(header, m.dos_date);
    header.push_back(0x20);
    header.push_back(0);  // level 0
    header.push_back(static_cast<char>(name.size()));
    header += name;
    put16(header, m.crc & 0xffff);
    unsigned sum = 0;
    for (unsigned char c : header) sum += c;
    std::string& out = build.out();
    out.push_back(static_cast<char>(header.size()));
    out.push_back(static_cast<char>(sum & 0xff));
    out += header;
    build.data(m);
  }
  build.out().push_back(0);
  return build.take();
}

namespace {

void put_arc_header(std::string& out, const std::string& plain_name, int method,
                    std::uint64_t packed, std::uint16_t date, std::uint16_t time, std::uint32_t crc,
                    std::uint64_t length) {
  std::string name = plain_name;
  name.resize(kArcNameField, '\0');
  out.push_back(0x1a);
  out.push_back(static_cast<char>(method == 1 ? 2 : method));
  out += name;
  put32(out, static_cast<std::uint32_t>(packed));
  put16(out, date);
  put16(out, time);
  put16(out, crc & 0xffff);
  put32(out, static_cast<std::uint32_t>(length));
}

}  // namespace

Repacked repack_arc(const std::vector<const Member*>& members) {
  Builder build((members.size() + 1) * 29 + 2);
  // unar and lsar do not take a file for an ARC archive when its first
  // member is over 16 MiB, though they read such a member further on; an
  // empty stored member in front makes every copy one they take.
  put_arc_header(build.out(), repacked_name(0), 2, 0, 0x21, 0, 0, 0);
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Member& m = *members[i];
    put_arc_header(build.out(), repacked_name(i + 1), m.method, m.packed, m.dos_date, m.dos_time,
                   m.crc, m.length);
    build.data(m);
  }
  build.out().append("\x1a\0", 2);
  return build.take();
}

std::string marker_text(const std::string& marker, std::size_t n) {
  char number[24];
  std::snprintf(number, sizeof number, "%012zu", n);
  return marker + number;
}

Repacked repack_zip(const std::vector<const Member*>& members) {
  return zip_copy(members, std::string());
}

Repacked repack_zip_marked(const std::vector<const Member*>& members, const std::string& marker) {
  return zip_copy(members, marker);
}

std::string repacked_name(std::size_t n) {
  char name[16];
  std::snprintf(name, sizeof name, "%05zu", n);
  return name;
}

TempFile::~TempFile() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// Writes the pieces gathered in `iov` with as few calls as the kernel takes
// (at most IOV_MAX pieces a call, each call may stop short).
bool write_gathered(int fd, std::vector<iovec>& iov) {
  std::size_t first = 0;
  while (first < iov.size()) {
    const int count = static_cast<int>(std::min<std::size_t>(iov.size() - first, IOV_MAX));
    ssize_t n = ::writev(fd, iov.data() + first, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    while (n > 0 && first < iov.size()) {
      const std::size_t take =
          std::min<std::size_t>(static_cast<std::size_t>(n), iov[first].iov_len);
      iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + take;
      iov[first].iov_len -= take;
      n -= static_cast<ssize_t>(take);
      if (iov[first].iov_len == 0) ++first;
    }
  }
  return true;
}

}  // namespace

namespace {

// A file in TMPDIR (or /tmp) with no name: made unnamed where the file system
// can, else named and unlinked at once. -1 when neither works.
int unnamed_file() {
  const char* dir = std::getenv("TMPDIR");
  const std::string folder = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string pattern = folder + "/arks-XXXXXX";
  fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

}  // namespace

bool TempFile::write(Bytes from, const Repacked& repacked) {
  // Copies up to this size are made in memory.
  constexpr std::uint64_t kInMemory = 32u << 20;
  std::uint64_t size = 0;
  for (const Repacked::Piece& p : repacked.pieces) size += p.length;
  if (size <= kInMemory) fd_ = memfd_create("arks-copy", MFD_CLOEXEC);
  if (fd_ < 0) fd_ = unnamed_file();
  if (fd_ < 0) return false;
  path_ = "/dev/fd/3";
  // The headers and the members' data, the data straight from the mapped
  // archive (never copied into memory of our own), gathered into a few
  // calls however many members there are. A piece of a gigabyte or more is
  // given in parts, as one call moves less than 2 GiB.
  constexpr std::uint64_t kPart = 1u << 30;
  std::vector<iovec> iov;
  iov.reserve(repacked.pieces.size());
  for (const Repacked::Piece& p : repacked.pieces) {
    if (p.own) {
      iov.push_back(
          {const_cast<char*>(repacked.own.data() + p.offset), static_cast<std::size_t>(p.length)});
      continue;
    }
    const auto* data = reinterpret_cast<const char*>(from.at(p.offset));
    for (std::uint64_t done = 0; done < p.length; done += kPart) {
      const std::uint64_t n = std::min(kPart, p.length - done);
      iov.push_back({const_cast<char*>(data + done), static_cast<std::size_t>(n)});
    }
  }
  return write_gathered(fd_, iov);
}

}  // namespace archivers
