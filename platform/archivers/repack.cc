#include "platform/archivers/repack.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/archivers/arc_reader.h"

namespace archivers {

namespace {

void append_data(std::string& out, Bytes b, const Member& m) {
  out.append(b.text(m.data_offset, m.packed));
}

std::string repack_zip(Bytes b, const std::vector<const Member*>& members) {
  std::string out, directory;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Member& m = *members[i];
    const std::string name = repacked_name(i + 1);
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    // Only the compression option bits stay: no descriptor, no encryption,
    // no UTF-8 flag.
    const std::uint16_t flags = m.flags & 0x0006;
    put32(out, 0x04034b50);
    put16(out, m.version_needed);
    put16(out, flags);
    put16(out, m.method);
    put16(out, m.dos_time);
    put16(out, m.dos_date);
    put32(out, m.crc);
    put32(out, static_cast<std::uint32_t>(m.packed));
    put32(out, static_cast<std::uint32_t>(m.length));
    put16(out, static_cast<std::uint32_t>(name.size()));
    put16(out, 0);
    out += name;
    append_data(out, b, m);

    put32(directory, 0x02014b50);
    put16(directory, 20);  // made by DOS, so no Unix mode is read
    put16(directory, m.version_needed);
    put16(directory, flags);
    put16(directory, m.method);
    put16(directory, m.dos_time);
    put16(directory, m.dos_date);
    put32(directory, m.crc);
    put32(directory, static_cast<std::uint32_t>(m.packed));
    put32(directory, static_cast<std::uint32_t>(m.length));
    put16(directory, static_cast<std::uint32_t>(name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, 0x20);
    put32(directory, offset);
    directory += name;
  }
  const std::uint32_t cd_offset = static_cast<std::uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(members.size()));
  put16(out, static_cast<std::uint32_t>(members.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, cd_offset);
  put16(out, 0);
  return out;
}

std::string repack_lzh(Bytes b, const std::vector<const Member*>& members) {
  std::string out;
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
    out.push_back(static_cast<char>(header.size()));
    out.push_back(static_cast<char>(sum & 0xff));
    out += header;
    append_data(out, b, m);
  }
  out.push_back(0);
  return out;
}

std::string repack_arc(Bytes b, const std::vector<const Member*>& members) {
  std::string out;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Member& m = *members[i];
    std::string name = repacked_name(i + 1);
    name.resize(kArcNameField, '\0');
    out.push_back(0x1a);
    out.push_back(static_cast<char>(m.method == 1 ? 2 : m.method));
    out += name;
    put32(out, static_cast<std::uint32_t>(m.packed));
    put16(out, m.dos_date);
    put16(out, m.dos_time);
    put16(out, m.crc & 0xffff);
    put32(out, static_cast<std::uint32_t>(m.length));
    append_data(out, b, m);
  }
  out.push_back(0x1a);
  out.push_back(0);
  return out;
}

}  // namespace

std::string repacked_name(std::size_t n) {
  char name[16];
  std::snprintf(name, sizeof name, "%05zu", n);
  return name;
}

std::string repack(Format format, Bytes bytes, const std::vector<const Member*>& members) {
  switch (format) {
    case Format::kZip:
      return repack_zip(bytes, members);
    case Format::kLzh:
      return repack_lzh(bytes, members);
    case Format::kArc:
      return repack_arc(bytes, members);
  }
  return {};
}

TempFile::~TempFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

bool TempFile::write(const std::string& bytes, const std::string& suffix) {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern =
      std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/arks-XXXXXX" + suffix;
  const int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return false;
  path_ = pattern;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0;
}

}  // namespace archivers
