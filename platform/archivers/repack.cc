#include "platform/archivers/repack.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/archivers/arc_reader.h"
#include "platform/dos/write_all.h"

namespace archivers {

namespace {

// Builds a Repacked: `out()` is the header text being written (the reference
// holds until the next `data()`), `data()` refers to a member's data where
// they lie.
class Builder {
 public:
  std::string& out() {
    if (r_.pieces.empty() || r_.pieces.back().length != 0) r_.pieces.emplace_back();
    return r_.pieces.back().own;
  }
  void data(const Member& m) {
    if (m.packed == 0) return;
    if (!r_.pieces.empty() && r_.pieces.back().length == 0) closed_ += r_.pieces.back().own.size();
    r_.pieces.push_back({std::string(), m.data_offset, m.packed});
    closed_ += m.packed;
  }
  // The bytes so far: the pieces before the last, counted as they closed,
  // and the header text being written.
  std::uint64_t size() const {
    const bool open = !r_.pieces.empty() && r_.pieces.back().length == 0;
    return closed_ + (open ? r_.pieces.back().own.size() : 0);
  }
  Repacked take() { return std::move(r_); }

 private:
  Repacked r_;
  std::uint64_t closed_ = 0;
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

Repacked repack_zip(const std::vector<const Member*>& members) {
  Builder build;
  std::string directory;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Member& m = *members[i];
    const std::string name = repacked_name(i + 1);
    const std::uint32_t offset = static_cast<std::uint32_t>(build.size());
    std::string& out = build.out();
    // Only the compression option bits stay: no descriptor, no encryption,
    // no UTF-8 flag.
    const std::uint16_t flags = m.flags & 0x0006;
    put32(out, 0x04034b50);
    put_shared_fields(out, m, flags, name);
    put16(out, 0);
    out += name;
    build.data(m);

    put32(directory, 0x02014b50);
    put16(directory, 20);  // made by DOS, so no Unix mode is read
    put_shared_fields(directory, m, flags, name);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, 0x20);
    put32(directory, offset);
    directory += name;
  }
  const std::uint32_t cd_offset = static_cast<std::uint32_t>(build.size());
  std::string& out = build.out();
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(members.size()));
  put16(out, static_cast<std::uint32_t>(members.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, cd_offset);
  put16(out, 0);
  return build.take();
}

Repacked repack_lzh(const std::vector<const Member*>& members) {
  Builder build;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Member& m = *members[i];
    const std::string name = repacked_name(i + 1);
    std::string header;
    header += m.method_id.size() == 5 ? m.method_id : std::string("-lh0-");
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
                    std::uint64_t packed, std::uint16_t date, std::uint16_t time,
                    std::uint32_t crc, std::uint64_t length) {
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
  Builder build;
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

std::string repacked_name(std::size_t n) {
  char name[16];
  std::snprintf(name, sizeof name, "%05zu", n);
  return name;
}

Repacked repack(Format format, const std::vector<const Member*>& members) {
  switch (format) {
    case Format::kZip:
      return repack_zip(members);
    case Format::kLzh:
      return repack_lzh(members);
    case Format::kArc:
      return repack_arc(members);
  }
  return {};
}

TempFile::~TempFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

bool TempFile::write(Bytes from, const Repacked& repacked, const std::string& suffix) {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern =
      std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/arks-XXXXXX" + suffix;
  const int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return false;
  path_ = pattern;
  bool ok = true;
  for (const Repacked::Piece& p : repacked.pieces) {
    // The data are written straight from the mapped archive: never copied
    // into memory of our own.
    ok = ok && dos::write_all(fd, p.length != 0
                                      ? std::string_view(reinterpret_cast<const char*>(
                                                             from.at(p.offset)),
                                                         static_cast<std::size_t>(p.length))
                                      : std::string_view(p.own));
  }
  return ::close(fd) == 0 && ok;
}

}  // namespace archivers
