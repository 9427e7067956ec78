#include "platform/archivers/operations.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/archivers/disk_room.h"
#include "platform/archivers/formats.h"
#include "platform/archivers/member_inflate.h"
#include "platform/archivers/member_names.h"
#include "platform/archivers/repack.h"
#include "platform/archivers/stop_signals.h"
#include "platform/archivers/tool_run.h"
#include "platform/dos/ascii.h"
#include "platform/dos/write_all.h"

namespace archivers {

namespace {

// A member that can go to a tool, or the condition it has without one.
bool precheck(const FormatRow& row, const Member& m, Condition& condition) {
  if (m.truncated || !m.header_ok || (row.claims_too_much != nullptr && row.claims_too_much(m))) {
    condition = Condition::kDamaged;
    return false;
  }
  if (m.encrypted) {
    condition = Condition::kEncrypted;
    return false;
  }
  // Stored data are the member itself: a header whose two sizes differ is
  // damaged (lsar and lhasa test the length it says, extraction finds more).
  if (row.is_stored(m) && m.packed != m.length) {
    condition = Condition::kDamaged;
    return false;
  }
  if (row.tool_size_limit != 0 &&
      (m.length >= row.tool_size_limit || m.packed >= row.tool_size_limit)) {
    condition = Condition::kUnsupported;
    return false;
  }
  if (row.links_hold_text && m.is_link) {
    condition = Condition::kOk;  // a link holds no data
    return false;
  }
  return true;
}

// Members the row does itself need no tool. A stored one whose sizes agree
// (ZIP's method 0, ARC's 1 and 2, LZH's -lh0- and -lz4-): its data are the
// member, its test the CRC over them, with the tools' only verdicts for it
// (good or a CRC error), and its extraction writes them as they are. A
// deflated ZIP member is inflated here (member_inflate.h), and goes on to
// the tool only when its stream is one the tool's own inflate may read
// otherwise. Either way no temporary copy is written and no tool run (an
// archive of stored members, as `ICE A` and `pak u` write them, is tested
// without either).
bool done_here(const FormatRow& row, const Member& m) {
  return row.done_here != nullptr && row.done_here(m);
}

// Stored data are gone over in pieces of this size, a held-back stop signal
// let in after each, so that gigabytes of them never keep a hang-up waiting.
constexpr std::uint64_t kStoredPiece = 64u << 20;

// Hands a stored member's data to `f` piece by piece. `since_check` counts
// the bytes gone over since a stop signal was last looked for, across
// members. False when one came (`f` is not called again) or `f` failed.
template <typename F>
bool over_stored_data(Bytes bytes, const Member& m, std::uint64_t& since_check, F f) {
  for (std::uint64_t done = 0; done < m.packed;) {
    if (since_check >= kStoredPiece) {
      since_check = 0;
      if (take_stop_signal() != 0) return false;
    }
    const std::uint64_t n = std::min(kStoredPiece - since_check, m.packed - done);
    if (!f(reinterpret_cast<const char*>(bytes.at(m.data_offset + done)),
           static_cast<std::size_t>(n))) {
      return false;
    }
    done += n;
    since_check += n;
  }
  return true;
}

// The stored member's condition, or kNotTested when a stop signal came first.
Condition stored_verdict(const FormatRow& row, Bytes bytes, const Member& m,
                         std::uint64_t& since_check) {
  std::uint32_t crc = 0;
  const bool whole = over_stored_data(bytes, m, since_check, [&](const char* p, std::size_t n) {
    crc = row.crc(crc, p, n);
    return true;
  });
  if (!whole) return Condition::kNotTested;
  return crc == m.crc ? Condition::kOk : Condition::kCrcError;
}

// The inflated member's condition; nullopt when the tool is to judge it.
std::optional<Condition> inflated_verdict(Bytes bytes, const Member& m) {
  const Inflated r = inflate_member(bytes, m, 0, [](const char*, std::size_t) { return true; });
  switch (r.end) {
    case InflateEnd::kEnded:
      // A member that makes no byte at all is unzip -t's to judge (see
      // judge_zip), which may call it a CRC error.
      if (r.made == 0 && m.length != 0) break;
      if (r.made != m.length) return Condition::kDamaged;
      return r.crc == m.crc ? Condition::kOk : Condition::kCrcError;
    case InflateEnd::kOverLength:
      return Condition::kDamaged;
    case InflateEnd::kStopped:
      return Condition::kNotTested;
    case InflateEnd::kUnsure:
      break;
  }
  return std::nullopt;
}

// The condition of a member done here; nullopt when the tool is to judge it.
std::optional<Condition> verdict_here(const FormatRow& row, Bytes bytes, const Member& m,
                                      std::uint64_t& since_check) {
  if (row.is_stored(m)) return stored_verdict(row, bytes, m, since_check);
  return inflated_verdict(bytes, m);
}

// The members a test leaves to the tool, and the row of each.
struct ForTool {
  std::vector<const Member*> members;
  std::vector<std::size_t> row_of;
};

// The row's judge gives the verdicts it can; a member it leaves untested
// (one that made no byte at all) stays for the tool, which says why (a
// method it cannot decode, say).
void judge_first(const FormatRow& row, Bytes bytes, std::vector<TestRow>& rows, ForTool& left) {
  const std::vector<Condition> judged = row.judge(bytes, left.members);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < left.members.size(); ++i) {
    if (judged[i] != Condition::kNotTested) {
      rows[left.row_of[i]].condition = judged[i];
      continue;
    }
    left.members[kept] = left.members[i];
    left.row_of[kept] = left.row_of[i];
    ++kept;
  }
  left.members.resize(kept);
  left.row_of.resize(kept);
}

// The tool's test of the members left, on a repacked copy of them.
void tool_test(const FormatRow& row, Bytes bytes, std::vector<TestRow>& rows, const ForTool& left) {
  TempFile copy;
  if (!copy.write(bytes, row.repack(left.members))) return;
  std::vector<Condition> found(left.members.size(), Condition::kNotTested);
  const ToolResult result =
      run_tool(tool_argv(row.test_command, copy.path()), 16u << 20, copy.pass_fd());
  if (result.started) row.read_verdicts(result.output, found);
  for (std::size_t i = 0; i < found.size(); ++i) rows[left.row_of[i]].condition = found[i];
}

}  // namespace

std::vector<TestRow> test_members(const Catalogue& cat, Bytes bytes, const LetGo& let_go) {
  const FormatRow& row = format_row(cat.format);
  std::vector<TestRow> rows;
  rows.reserve(cat.members.size());
  ForTool left;
  std::uint64_t since_check = 0;
  for (const Member& m : cat.members) {
    if (m.is_dir) continue;
    TestRow shown{m.dos_name.str(), Condition::kNotTested};
    if (precheck(row, m, shown.condition)) {
      std::optional<Condition> here;
      // After a stop signal the rest stay untested, as after a tool's.
      if (done_here(row, m))
        here =
            stop_signal() == 0 ? verdict_here(row, bytes, m, since_check) : Condition::kNotTested;
      if (here.has_value()) {
        shown.condition = *here;
      } else {
        left.members.push_back(&m);
        left.row_of.push_back(rows.size());
      }
    }
    rows.push_back(std::move(shown));
    let_go_now_and_then(rows.size(), let_go);
  }
  if (row.judge != nullptr && !left.members.empty()) judge_first(row, bytes, rows, left);
  if (!left.members.empty() && stop_signal() == 0) tool_test(row, bytes, rows, left);
  return rows;
}

bool is_plain_file_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string::npos;
}

namespace {

// Creates the target the safe way: never through a link, never over
// anything but a regular file. Names are one file to DOS whatever their
// case, so every entry of the directory that matches the name without
// regard to case is the file being replaced.
int create_target(const std::string& name, std::string& why) {
  std::vector<std::string> matches;
  if (DIR* dir = opendir(".")) {
    const std::string wanted = dos::ascii_upper(name);
    while (const dirent* e = readdir(dir)) {
      const std::string entry = e->d_name;
      if (entry.size() == wanted.size() && dos::ascii_upper(entry) == wanted)
        matches.push_back(entry);
    }
    closedir(dir);
  }
  for (const std::string& existing : matches) {
    struct stat st {};
    if (lstat(existing.c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode)) {
      why = existing + " exists and is not a regular file";
      return -1;
    }
  }
  for (const std::string& existing : matches) {
    if (unlink(existing.c_str()) != 0 && errno != ENOENT) {
      why = "cannot replace " + existing + ": " + std::strerror(errno);
      return -1;
    }
  }
  const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) why = "cannot create " + name + ": " + std::strerror(errno);
  return fd;
}

// The CRC of the file's first `length` bytes, read through a window of the
// file mapped in turn, so that a member of gigabytes is never held whole.
std::uint32_t crc_of_file(int fd, std::uint64_t length, const FormatRow& row) {
  constexpr std::uint64_t kWindow = 64u << 20;
  std::uint32_t crc = 0;
  for (std::uint64_t at = 0; at < length; at += kWindow) {
    const std::size_t n = static_cast<std::size_t>(std::min(kWindow, length - at));
    void* map = mmap(nullptr, n, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, static_cast<off_t>(at));
    if (map == MAP_FAILED) return ~crc;  // never taken for good
    crc = row.crc(crc, map, n);
    munmap(map, n);
  }
  return crc;
}

// An extraction leaves this much of the disk free: a member that would take
// the last of it (a zip bomb's honest gigabytes) is refused before a byte
// is written, so the logs and scratch files of the call still have room.
constexpr std::uint64_t kFreeReserve = 16u << 20;

bool fits_on_disk(std::uint64_t length) {
  const std::uint64_t free = free_bytes(".");
  return free >= kFreeReserve && length <= free - kFreeReserve;
}

// Reserves the member's length for its file before a byte is written, and
// keeps the reserve free beside it: another extraction that reserved first
// has taken its share already.
bool reserve_room(int fd, std::uint64_t length) {
  return take_room(fd, 0, length, ".") && free_bytes(".") >= kFreeReserve;
}

// How the member's bytes went into the file.
struct Written {
  bool copied = true;  // the tool's copy was made
  bool ran = true;     // the tool ran
  bool write_failed = false;
  int write_errno = 0;  // why a write (or the file's close) failed
  int status = 0;       // the tool's exit status
};

// The tool writes the member straight into the file, which may grow one
// byte past the header's length and no further: a member that makes more
// (a forged length) stops there, whatever the disk holds.
Written tool_extract(const FormatRow& row, Bytes bytes, const Member& m, int fd) {
  Written w;
  TempFile copy;
  w.copied = copy.write(bytes, row.repack({&m}));
  if (w.copied) {
    w.status = run_tool_into(tool_argv(row.extract_command, copy.path()), fd, m.length + 1, w.ran,
                             copy.pass_fd());
  }
  return w;
}

// Writes a piece of the member into the file, noting a failure in `w`.
bool write_piece(int fd, std::string_view piece, Written& w) {
  w.write_failed = !dos::write_all(fd, piece);
  if (w.write_failed) w.write_errno = errno;
  return !w.write_failed;
}

// Inflates the member into the file, up to one byte past its length, as
// the tool would write it. A stream the tool is to judge goes to the tool
// after all, into the file made empty again with its room taken anew.
Written inflate_into(const FormatRow& row, Bytes bytes, const Member& m, int fd) {
  Written w;
  const Inflated r = inflate_member(bytes, m, m.length + 1, [&](const char* p, std::size_t n) {
    return write_piece(fd, {p, n}, w);
  });
  if (r.end != InflateEnd::kUnsure) return w;
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    w.write_failed = true;
    w.write_errno = errno;
    return w;
  }
  // Should the room be gone meanwhile, the tool stops short and the check
  // after it tells why.
  (void)take_room(fd, 0, m.length, ".");
  return tool_extract(row, bytes, m, fd);
}

Written write_member(const FormatRow& row, const Catalogue& cat, Bytes bytes, const Member& m,
                     bool to_tool, int fd) {
  if (to_tool && !done_here(row, m)) return tool_extract(row, bytes, m, fd);
  if (to_tool && !row.is_stored(m)) return inflate_into(row, bytes, m, fd);
  Written w;
  auto write_piece = [&](std::string_view piece) { return archivers::write_piece(fd, piece, w); };
  if (!to_tool) {  // a link: its text is its content
    write_piece(link_text(cat, m));
    return w;
  }
  std::uint64_t since_check = 0;
  over_stored_data(bytes, m, since_check, [&](const char* p, std::size_t n) {
    return write_piece({p, n});
  });
  return w;
}

// Why a member whose data went to the file is not kept ("" when it is),
// and whether the disk's want of room was the cause. `written`: the file's
// size; `whole`: its length and CRC are the header's; `short_of_room`: the
// tool stopped short and the rest of the length cannot be had now.
struct Failure {
  std::string message;
  bool no_room = false;
};
Failure failure(const FormatRow& row, const Member& m, const std::string& file_name, bool to_tool,
                const Written& w, bool closed, bool short_of_room, std::uint64_t written,
                bool whole) {
  if (!w.copied) return {"cannot write a temporary copy in TMPDIR"};
  if (stop_signal() != 0) return {"interrupted while extracting " + file_name};
  if (!w.ran) return {"the archiver's helper could not be run"};
  if (w.write_failed || !closed || short_of_room) {
    const bool no_room = short_of_room || no_room_error(w.write_errno);
    return {no_room ? "no room on the disk for " + file_name : "cannot write " + file_name,
            no_room};
  }
  if (!to_tool || (whole && (!row.exit_status_counts || w.status == 0))) return {};
  return {m.dos_name + (written == m.length ? " has a CRC error" : " is damaged")};
}

// The member's condition keeps it from being extracted: the message why,
// or "" when it goes on.
std::string refusal(const FormatRow& row, const Member& m, bool to_tool, Condition condition) {
  if (!to_tool && !(row.links_hold_text && m.is_link)) {
    const char* why = m.encrypted                            ? "encrypted"
                      : condition == Condition::kUnsupported ? "too large"
                                                             : "damaged";
    return m.dos_name + " is " + why + ", not extracted";
  }
  return "";
}

std::string too_big(const Member& m) {
  return m.dos_name + " needs " + std::to_string(m.length) +
         " bytes, more than the disk has free, not extracted";
}

// The target file for a member the tool is to write, its length reserved
// on the disk first; -1, with `outcome` told why, when there is no room.
int room_for(const Member& m, bool to_tool, const std::string& file_name, ExtractOutcome& outcome) {
  if (to_tool && (!fits_on_disk(m.length) || !within_size_limit(m.length))) {
    outcome.message = too_big(m);
    outcome.no_room = true;
    return -1;
  }
  const int fd = create_target(file_name, outcome.message);
  if (fd < 0) {
    outcome.no_room = no_room_error(errno);
    return -1;
  }
  if (to_tool && !reserve_room(fd, m.length)) {
    ::close(fd);
    ::unlink(file_name.c_str());
    outcome.message = too_big(m);
    outcome.no_room = true;
    return -1;
  }
  return fd;
}

}  // namespace

ExtractOutcome extract_member(const Catalogue& cat, Bytes bytes, const Member& m,
                              const std::string& file_name) {
  const FormatRow& row = format_row(cat.format);
  ExtractOutcome outcome;
  if (!is_plain_file_name(file_name)) {
    outcome.message = "not a plain file name: " + file_name;
    return outcome;
  }
  Condition condition = Condition::kNotTested;
  const bool to_tool = precheck(row, m, condition);
  outcome.message = refusal(row, m, to_tool, condition);
  if (!outcome.message.empty()) return outcome;
  const int fd = room_for(m, to_tool, file_name, outcome);
  if (fd < 0) return outcome;
  Written w = write_member(row, cat, bytes, m, to_tool, fd);
  struct stat st {};
  const std::uint64_t written =
      fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : ~std::uint64_t{0};
  // unar exits 0 even when a checksum fails: the CRC is checked here.
  const bool whole = to_tool && written == m.length && stop_signal() == 0 &&
                     crc_of_file(fd, written, row) == m.crc;
  // A tool that stopped short for want of room says so only in its status
  // (its message goes nowhere): the rest of the length, asked for now while
  // what it wrote still holds its blocks, tells whether the disk was the
  // cause.
  const bool short_of_room = to_tool && w.copied && w.ran && !w.write_failed &&
                             written < m.length && stop_signal() == 0 &&
                             !take_room(fd, written, m.length, ".");
  const bool closed = ::close(fd) == 0;
  if (!closed && !w.write_failed) w.write_errno = errno;
  const Failure f = failure(row, m, file_name, to_tool, w, closed, short_of_room, written, whole);
  outcome.message = f.message;
  outcome.no_room = f.no_room;
  outcome.ok = outcome.message.empty();
  if (outcome.ok) return outcome;
  ::unlink(file_name.c_str());
  outcome.message += ", not extracted";
  return outcome;
}

}  // namespace archivers
