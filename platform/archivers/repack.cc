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

// The fields the local and the central header share, in the same order,
// up to the name's length: version needed, flags, method, time, date, CRC,
// packed and full size.
void put_shared_fields(std::string& out, const Member& m, std::uint16_t flags,
                       const std::string& name) {
  put16(out, m.version_needed);
  put16(out, flags);
  put16(out, m.method);
  put16(out, m.dos_time);
  put16(out, m.dos_date);
  put32(out, m.crc);
  put32(out, static_cast<std::uint32_t>(m.packed));
  put32(out, static_cast<std::uint32_t>(m.length));
  put16(out, static_cast<std::uint32_t>(name.size()));
}

// The local header and the directory entry of one member of the copy:
// `fields` is the member whose fields they give, its data added by the caller.
void put_zip_entry(Builder& build, std::string& directory, const Member& fields,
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

Repacked repack_zip(const std::vector<const Member*>& members, const std::string& marker) {
  // A member's two headers with its five-digit name, and its marker's.
  const std::size_t per_member = 30 + 46 + 2 * 6 + (marker.empty() ? 0 : 30 + 46 + 2 * 10 + 36);
  Builder build(members.size() * per_member + 64);
  std::string directory;
  directory.reserve(members.size() * (marker.empty() ? 52 : 108));
  std::size_t entries = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Member& m = *members[i];
    put_zip_entry(build, directory, m, repacked_name(i + 1),
                  static_cast<std::uint32_t>(build.size()));
    build.data(m);
    ++entries;
    if (marker.empty()) continue;
    // The marker: a stored member of its own, after the member.
    Member stored;
    stored.version_needed = 10;
    const std::string text = marker_text(marker, i + 1);
    stored.length = stored.packed = text.size();
    stored.crc = crc32_update(0, text.data(), text.size());
    put_zip_entry(build, directory, stored, repacked_name(i + 1) + ".end",
                  static_cast<std::uint32_t>(build.size()));
    build.out() += text;
    ++entries;
  }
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

}  // namespace

std::string marker_text(const std::string& marker, std::size_t n) {
  char number[24];
  std::snprintf(number, sizeof number, "%012zu", n);
  return marker + number;
}

Repacked repack_zip_marked(const std::vector<const Member*>& members, const std::string& marker) {
  return repack_zip(members, marker);
}

std::string repacked_name(std::size_t n) {
  char name[16];
  std::snprintf(name, sizeof name, "%05zu", n);
  return name;
}

Repacked repack(Format format, const std::vector<const Member*>& members) {
  switch (format) {
    case Format::kZip:
      return repack_zip(members, std::string());
    case Format::kLzh:
      return repack_lzh(members);
    case Format::kArc:
      return repack_arc(members);
  }
  return {};
}

TempFile::~TempFile() {
  if (memfd_ >= 0) {
    ::close(memfd_);
  } else if (!path_.empty()) {
    ::unlink(path_.c_str());
  }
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

bool TempFile::write(Bytes from, const Repacked& repacked, const std::string& suffix,
                     bool in_memory) {
  // Copies up to this size are made in memory.
  constexpr std::uint64_t kInMemory = 32u << 20;
  std::uint64_t size = 0;
  for (const Repacked::Piece& p : repacked.pieces) size += p.length;
  int fd = -1;
  if (in_memory && size <= kInMemory) {
    fd = memfd_create("arks-copy", MFD_CLOEXEC);
    if (fd >= 0) {
      memfd_ = fd;
      path_ = "/dev/fd/3";
    }
  }
  if (fd < 0) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern =
        std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/arks-XXXXXX" + suffix;
    fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0) return false;
    path_ = pattern;
  }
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
  const bool ok = write_gathered(fd, iov);
  if (memfd_ >= 0) return ok;
  return ::close(fd) == 0 && ok;
}

}  // namespace archivers
