#include "platform/archivers/personal_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <unordered_set>

#include "platform/archivers/arc_reader.h"
#include "platform/archivers/bytes.h"
#include "platform/archivers/crc.h"
#include "platform/archivers/disk_room.h"
#include "platform/archivers/formats.h"
#include "platform/archivers/lzh_reader.h"
#include "platform/archivers/mapped_file.h"
#include "platform/archivers/member_names.h"
#include "platform/archivers/stop_signals.h"
#include "platform/archivers/tool_run.h"
#include "platform/dos/ascii.h"
#include "platform/dos/owned_folder.h"
#include "platform/dos/write_all.h"

namespace archivers {

namespace {

bool read_regular_file(const std::string& path, std::string& data, std::time_t& mtime) {
  // Nonblocking, so that opening a pipe with no writer returns at once. The type is then checked
  // on the open descriptor, so the file checked is the file read.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  mtime = st.st_mtime;
  data.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

void dos_stamp(std::time_t t, std::uint16_t& date, std::uint16_t& time) {
  std::tm tm{};
  // DOS dates begin in 1980, so an earlier or unconvertible time becomes midnight on 1 January
  // 1980.
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) {
    date = (0 << 9) | (1 << 5) | 1;
    time = 0;
    return;
  }
  date = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

}  // namespace

std::string lzh_stored_member(const std::string& name, const std::string& data, std::uint16_t date,
                              std::uint16_t time) {
  std::string header = "-lh0-";
  put32(header, static_cast<std::uint32_t>(data.size()));
  put32(header, static_cast<std::uint32_t>(data.size()));
  put16(header, time);
  put16(header, date);
  header.push_back(0x20);
  header.push_back(0);
  header.push_back(static_cast<char>(name.size()));
  header += name;
  put16(header, crc16_update(0, data.data(), data.size()));
  unsigned sum = 0;
  for (unsigned char c : header) sum += c;
  std::string out;
  out.push_back(static_cast<char>(header.size()));
  out.push_back(static_cast<char>(sum & 0xff));
  return out + header + data;
}

std::string arc_stored_member(const std::string& name, const std::string& data, std::uint16_t date,
                              std::uint16_t time) {
  std::string out;
  out.push_back(0x1a);
  out.push_back(2);
  std::string field = name;
  field.resize(kArcNameField, '\0');
  out += field;
  put32(out, static_cast<std::uint32_t>(data.size()));
  put16(out, date);
  put16(out, time);
  put16(out, crc16_update(0, data.data(), data.size()));
  put32(out, static_cast<std::uint32_t>(data.size()));
  return out + data;
}

namespace {

// The folder of a process's own beside the archive, holding the new
// archive until it is renamed into place (the rename stays on one file
// system and so stays whole). It goes with whatever is in it: zip leaves
// its temporary archive behind when a signal ends it or it fails on a full
// disk. The folder's lock (dos::OwnedFolder) tells a later call that a
// stand-in killed outright left it, and that call removes it.
dos::OwnedFolder scratch_beside(const std::string& archive_path) {
  const std::size_t cut = archive_path.find_last_of('/');
  dos::OwnedFolder folder;
  folder.make_unique(cut == std::string::npos ? std::string(".") : archive_path.substr(0, cut),
                     dos::kNewArchivePrefix);
  return folder;
}

// The mode of a personal archive, whichever writer made it and however
// often it was rewritten: that of a new file under the process's umask
// (0666 & ~umask), as a plain create would give it. The writers work on
// temporary files (ours, zip's, which are 0600) and rename them into
// place; left so, a download server running as another user could not
// read the archive. (Reading the umask means setting it; the stand-in is
// single-threaded.)
mode_t personal_archive_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Writes the bytes to a new file in a scratch folder beside `path` and
// renames it over `path`. `no_room` tells whether a failure was the disk's
// want of room.
bool replace_file(const std::string& path, const std::string& bytes, std::string& why,
                  bool& no_room) {
  const dos::OwnedFolder scratch = scratch_beside(path);
  if (!scratch.made()) {
    no_room = no_room_error(errno);
    why = std::string("cannot write beside the archive: ") + std::strerror(errno);
    return false;
  }
  const std::string temp = scratch.path() + "/NEW";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    no_room = no_room_error(errno);
    why = std::string("cannot write beside the archive: ") + std::strerror(errno);
    return false;
  }
  if (fchmod(fd, personal_archive_mode()) != 0) {
    why = std::string("cannot set the archive's mode: ") + std::strerror(errno);
    ::close(fd);
    unlink(temp.c_str());
    return false;
  }
  bool ok = dos::write_all(fd, bytes);
  if (ok) ok = fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    no_room = no_room_error(errno);
    why = std::string("cannot write the archive: ") + std::strerror(errno);
  }
  return ok;
}

// zip's statuses for a failed write: of the temporary archive (10), of a
// file (14), of one it could not create (15).
constexpr int kZipWriteFailures[] = {10, 14, 15};

// Whether a failed zip run was the disk's want of room. zip says so in words
// only: the C library's text for ENOSPC, EDQUOT or EFBIG in its message, or,
// whatever the words, a write failure where the archive's folder cannot take
// the new archive now that zip's leftovers are gone (the old archive, the
// file and room for their headers).
bool zip_had_no_room(const ToolResult& r, const std::string& archive_path,
                     std::uint64_t file_size) {
  if (std::find(std::begin(kZipWriteFailures), std::end(kZipWriteFailures), r.status) ==
      std::end(kZipWriteFailures))
    return false;
  for (int err : {ENOSPC, EDQUOT, EFBIG})
    if (r.output.find(std::strerror(err)) != std::string::npos) return true;
  constexpr std::uint64_t kHeaders = 64u << 10;
  struct stat st {};
  const std::uint64_t old_size =
      stat(archive_path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  const std::size_t cut = archive_path.find_last_of('/');
  const std::string dir = cut == std::string::npos ? "." : archive_path.substr(0, cut + 1);
  return !room_in_folder(dir, old_size + file_size + kHeaders);
}

}  // namespace

AddOutcome add_to_own_archive(Format format, const std::string& archive_path,
                              const std::string& file_path) {
  AddOutcome outcome;
  std::string data;
  std::time_t mtime = 0;
  if (!read_regular_file(file_path, data, mtime)) {
    outcome.message = "cannot read " + file_path;
    return outcome;
  }
  if (data.size() >= 0xffffffffu) {
    outcome.message = file_path + " is too large";
    return outcome;
  }
  const FormatRow& row = format_row(format);
  MappedFile old;
  Catalogue cat;
  cat.format = format;
  struct stat st {};
  const bool exists = lstat(archive_path.c_str(), &st) == 0;
  if (exists) {
    if (!S_ISREG(st.st_mode) || !old.open(archive_path)) {
      outcome.message = archive_path + " is not a regular file";
      return outcome;
    }
    cat = row.read(old.bytes(), {});
    if (!cat.readable || cat.damaged_tail) {
      outcome.message = archive_path + " is damaged; nothing was added";
      return outcome;
    }
  }
  std::unordered_set<std::string> taken;
  for (const Member& m : cat.members) taken.insert(dos::ascii_upper(base_name(m.stored_name)));
  outcome.stored_name = storable_dos_name(base_name(file_path), taken);
  std::string bytes;
  const Bytes b = old.bytes();
  for (const Member& m : cat.members) {
    if (dos::ascii_upper(base_name(m.stored_name)) == outcome.stored_name) continue;  // replaced
    bytes.append(b.text(m.header_offset, m.data_offset + m.packed - m.header_offset));
  }
  std::uint16_t date = 0, time = 0;
  dos_stamp(mtime, date, time);
  bytes += row.stored_member(outcome.stored_name, data, date, time);
  bytes += row.closing;
  outcome.ok = replace_file(archive_path, bytes, outcome.message, outcome.no_room);
  return outcome;
}

AddOutcome add_to_zip(const std::string& archive_path, const std::string& file_path) {
  AddOutcome outcome;
  struct stat st {};
  if (stat(file_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    outcome.message = "cannot read " + file_path;
    return outcome;
  }
  const std::uint64_t file_size = static_cast<std::uint64_t>(st.st_size);
  // zip would write through a link to wherever it points, and wait for ever
  // on a pipe: as with our own writers, only a regular file is added to.
  if (lstat(archive_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    outcome.message = archive_path + " is not a regular file";
    return outcome;
  }
  outcome.stored_name = std::string(base_name(file_path));
  const dos::OwnedFolder scratch = scratch_beside(archive_path);
  std::vector<std::string> argv = {"zip", "-q", "-j", "-nw"};
  if (scratch.made()) argv.insert(argv.end(), {"-b", scratch.path()});
  argv.insert(argv.end(), {archive_path, "--", file_path});
  const ToolResult r = run_tool(argv);
  if (!r.started) {
    outcome.message = "zip could not be run";
  } else if (stop_signal() != 0) {
    outcome.message = "interrupted while adding " + file_path;
  } else if (r.status != 0) {
    // zip's message, on its first line that is not empty.
    const std::size_t from = std::min(r.output.find_first_not_of("\r\n"), r.output.size());
    outcome.message = "zip failed: " + r.output.substr(from, r.output.find('\n', from) - from);
    scratch.clear();
    outcome.no_room = zip_had_no_room(r, archive_path, file_size);
  } else if (chmod(archive_path.c_str(), personal_archive_mode()) != 0) {
    // zip renamed its temporary archive (0600) into place.
    outcome.message = "cannot set the mode of " + archive_path + ": " + std::strerror(errno);
  } else {
    outcome.ok = true;
  }
  return outcome;
}

}  // namespace archivers
