#include "platform/archivers/operations.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/archivers/crc.h"
#include "platform/archivers/disk_room.h"
#include "platform/archivers/member_names.h"
#include "platform/archivers/repack.h"
#include "platform/archivers/stop_signals.h"
#include "platform/archivers/tool_run.h"
#include "platform/archivers/zip_judge.h"
#include "platform/dos/ascii.h"
#include "platform/dos/write_all.h"

namespace archivers {

namespace {

constexpr std::uint64_t kZip32Limit = 0xffffffffu;

// Shrink, reduce and implode (ZIP methods 1 to 6) do not mark their own end:
// a decoder runs until it has made the length the header gives. None of them
// can make more than about 7,300 bytes of one packed byte (shrink's longest
// string for its shortest code), so a header that claims more is damaged, and
// handing it to unzip would only spin for the better part of a minute.
constexpr std::uint64_t kOldMethodMaxRatio = 8192;

bool claims_too_much(const Member& m) {
  return m.method >= 1 && m.method <= 6 && m.length / kOldMethodMaxRatio > m.packed;
}

bool is_stored(Format f, const Member& m) {
  switch (f) {
    case Format::kZip:
      return m.method == 0;
    case Format::kArc:
      return m.method == 1 || m.method == 2;
    case Format::kLzh:
      return m.method_id == "-lh0-" || m.method_id == "-lz4-";
  }
  return false;
}

// A member that can go to a tool, or the condition it has without one.
bool precheck(const Catalogue& cat, const Member& m, Condition& condition) {
  if (m.truncated || (cat.format == Format::kZip && (!m.header_ok || claims_too_much(m)))) {
    condition = Condition::kDamaged;
    return false;
  }
  if (m.encrypted) {
    condition = Condition::kEncrypted;
    return false;
  }
  // Stored data are the member itself: a header whose two sizes differ is
  // damaged (lsar and lhasa test the length it says, extraction finds more).
  if (is_stored(cat.format, m) && m.packed != m.length) {
    condition = Condition::kDamaged;
    return false;
  }
  if (cat.format == Format::kZip && (m.length >= kZip32Limit || m.packed >= kZip32Limit)) {
    condition = Condition::kUnsupported;
    return false;
  }
  if (cat.format == Format::kLzh && m.is_link) {
    condition = Condition::kOk;  // a link holds no data
    return false;
  }
  return true;
}

// "00042" at p, for a repacked archive of `count` members: its index from
// 0, and in `after` where the name ends. The names have five digits or more
// (member 100000 is "100000"), so every digit counts.
bool index_at(std::string_view text, std::size_t p, std::size_t count, std::size_t& index,
              std::size_t& after) {
  std::size_t n = 0, end = p;
  for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end) {
    if (n > count) return false;  // too many digits for any member
    n = n * 10 + static_cast<std::size_t>(text[end] - '0');
  }
  if (end - p < 5 || n < 1 || n > count) return false;
  index = n - 1;
  after = end;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool contains(std::string_view s, std::string_view what) {
  return s.find(what) != std::string_view::npos;
}

// Splits text at every CR and LF.
template <typename F>
void for_each_piece(std::string_view text, F f) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      if (i > start) f(text.substr(start, i - start));
      start = i + 1;
    }
  }
}

// unzip -t: "    testing: 00001                    OK", and for a method it
// cannot decode "   skipping: 00001                   need PK compat. v6.3".
void parse_unzip(std::string_view out, std::vector<Condition>& found) {
  for_each_piece(out, [&](std::string_view piece) {
    std::size_t index = 0, after = 0;
    const std::size_t skipped = piece.find("skipping: ");
    if (skipped != std::string_view::npos &&
        index_at(piece, skipped + 10, found.size(), index, after)) {
      found[index] = Condition::kUnsupported;
      return;
    }
    const std::size_t at = piece.find("testing: ");
    if (at == std::string_view::npos || !index_at(piece, at + 9, found.size(), index, after)) {
      return;
    }
    const std::string_view status = trim(piece.substr(after));
    if (status == "OK") {
      found[index] = Condition::kOk;
    } else if (contains(status, "bad CRC")) {
      found[index] = Condition::kCrcError;
    } else if (contains(status, "unsupported") || contains(status, "not supported")) {
      found[index] = Condition::kUnsupported;
    } else {
      found[index] = Condition::kDamaged;
    }
  });
}

// lhasa t: "00001\t- Testing  :  ....." rewritten with CR, then "00001\t- Tested  ".
void parse_lhasa(std::string_view out, std::vector<Condition>& found) {
  for_each_piece(out, [&](std::string_view piece) {
    std::size_t index = 0, after = 0;
    if (!index_at(piece, 0, found.size(), index, after) || piece.substr(after, 3) != "\t- ") {
      return;
    }
    const std::string_view status = trim(piece.substr(after + 3));
    if (status == "Tested") {
      found[index] = Condition::kOk;
    } else if (status.substr(0, 7) == "Testing") {
      if (found[index] == Condition::kNotTested) found[index] = Condition::kDamaged;
    } else if (contains(status, "CRC")) {
      found[index] = Condition::kCrcError;
    } else if (contains(status, "nknown") || contains(status, "nsupported")) {
      found[index] = Condition::kUnsupported;
    } else {
      found[index] = Condition::kDamaged;
    }
  });
}

// lsar -t: "00001... OK." or "00001... Checksum failed!"
void parse_lsar(std::string_view out, std::vector<Condition>& found) {
  for_each_piece(out, [&](std::string_view piece) {
    std::size_t index = 0, after = 0;
    if (!index_at(piece, 0, found.size(), index, after) || piece.substr(after, 4) != "... ") {
      return;
    }
    const std::string_view status = trim(piece.substr(after + 4));
    if (status == "OK.") {
      found[index] = Condition::kOk;
    } else if (contains(status, "hecksum") || contains(status, "CRC")) {
      found[index] = Condition::kCrcError;
    } else if (contains(status, "nsupported") || contains(status, "nknown")) {
      found[index] = Condition::kUnsupported;
    } else {
      found[index] = Condition::kDamaged;
    }
  });
}

// A stored LZH member (-lh0-, -lz4-) whose sizes agree needs no tool: its
// data are the member. lhasa's test of one is the CRC-16 over them, with
// "Tested" or "CRC error" as its only verdicts, and its extraction writes
// them as they are; the stand-in does both itself, which spares the
// temporary copy and the tool run (an archive of stored members, as `ICE A`
// writes them, is tested without either).
bool done_here(const Catalogue& cat, const Member& m) {
  return cat.format == Format::kLzh && is_stored(cat.format, m);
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
Condition stored_verdict(Bytes bytes, const Member& m, std::uint64_t& since_check) {
  std::uint16_t crc = 0;
  const bool whole = over_stored_data(bytes, m, since_check, [&](const char* p, std::size_t n) {
    crc = crc16_update(crc, p, n);
    return true;
  });
  if (!whole) return Condition::kNotTested;
  return crc == (m.crc & 0xffff) ? Condition::kOk : Condition::kCrcError;
}

}  // namespace

std::vector<TestRow> test_members(const Catalogue& cat, Bytes bytes) {
  std::vector<TestRow> rows;
  std::vector<const Member*> testable;
  std::vector<std::size_t> row_of;
  std::uint64_t since_check = 0;
  for (const Member& m : cat.members) {
    if (m.is_dir) continue;
    TestRow row{m.dos_name.str(), Condition::kNotTested};
    if (precheck(cat, m, row.condition)) {
      if (done_here(cat, m)) {
        // After a stop signal the rest stay untested, as after a tool's.
        if (stop_signal() == 0) row.condition = stored_verdict(bytes, m, since_check);
      } else {
        testable.push_back(&m);
        row_of.push_back(rows.size());
      }
    }
    rows.push_back(std::move(row));
  }
  if (cat.format == Format::kZip && !testable.empty()) {
    // unzip -p gives the verdicts; a member that made no byte at all goes
    // on to unzip -t, which says why (a method it cannot decode, say).
    const std::vector<Condition> judged = judge_zip(bytes, testable);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < testable.size(); ++i) {
      if (judged[i] != Condition::kNotTested) {
        rows[row_of[i]].condition = judged[i];
        continue;
      }
      testable[kept] = testable[i];
      row_of[kept] = row_of[i];
      ++kept;
    }
    testable.resize(kept);
    row_of.resize(kept);
    if (stop_signal() != 0) return rows;
  }
  if (testable.empty() || stop_signal() != 0) return rows;
  TempFile copy;
  if (!copy.write(bytes, repack(cat.format, testable))) {
    return rows;
  }
  std::vector<Condition> found(testable.size(), Condition::kNotTested);
  ToolResult result;
  switch (cat.format) {
    case Format::kZip:
      result = run_tool({"unzip", "-t", copy.path()}, 16u << 20, copy.pass_fd());
      if (result.started) {
        parse_unzip(result.output, found);
        // A member unzip named without a verdict line of its own failed,
        // unless a stop signal ended unzip before it came to it.
        // Nor is a member good that its own unzip -p found not whole.
        for (Condition& c : found) {
          if ((c == Condition::kNotTested && stop_signal() == 0) || c == Condition::kOk) {
            c = Condition::kDamaged;
          }
        }
      }
      break;
    case Format::kLzh:
      result = run_tool({"lhasa", "t", copy.path()}, 16u << 20, copy.pass_fd());
      if (result.started) parse_lhasa(result.output, found);
      break;
    case Format::kArc:
      result = run_tool({"lsar", "-t", copy.path()}, 16u << 20, copy.pass_fd());
      if (result.started) parse_lsar(result.output, found);
      break;
  }
  for (std::size_t i = 0; i < testable.size(); ++i) rows[row_of[i]].condition = found[i];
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
std::uint32_t crc_of_file(int fd, std::uint64_t length, Format format) {
  constexpr std::uint64_t kWindow = 64u << 20;
  std::uint32_t crc32 = 0;
  std::uint16_t crc16 = 0;
  for (std::uint64_t at = 0; at < length; at += kWindow) {
    const std::size_t n = static_cast<std::size_t>(std::min(kWindow, length - at));
    void* map = mmap(nullptr, n, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, static_cast<off_t>(at));
    if (map == MAP_FAILED) return ~std::uint32_t{0} ^ crc32;  // never taken for good
    if (format == Format::kZip) {
      crc32 = crc32_update(crc32, map, n);
    } else {
      crc16 = crc16_update(crc16, map, n);
    }
    munmap(map, n);
  }
  return format == Format::kZip ? crc32 : crc16;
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

}  // namespace

ExtractOutcome extract_member(const Catalogue& cat, Bytes bytes, const Member& m,
                              const std::string& file_name) {
  ExtractOutcome outcome;
  if (!is_plain_file_name(file_name)) {
    outcome.message = "not a plain file name: " + file_name;
    return outcome;
  }
  Condition condition = Condition::kNotTested;
  const bool to_tool = precheck(cat, m, condition);
  if (!to_tool && !(cat.format == Format::kLzh && m.is_link)) {
    outcome.message = m.encrypted                            ? "encrypted"
                      : condition == Condition::kUnsupported ? "too large"
                                                             : "damaged";
    outcome.message = m.dos_name + " is " + outcome.message + ", not extracted";
    return outcome;
  }
  const std::string too_big = m.dos_name + " needs " + std::to_string(m.length) +
                              " bytes, more than the disk has free, not extracted";
  if (to_tool && (!fits_on_disk(m.length) || !within_size_limit(m.length))) {
    outcome.message = too_big;
    outcome.no_room = true;
    return outcome;
  }
  std::string why;
  const int fd = create_target(file_name, why);
  if (fd < 0) {
    outcome.message = why;
    outcome.no_room = no_room_error(errno);
    return outcome;
  }
  if (to_tool && !reserve_room(fd, m.length)) {
    ::close(fd);
    ::unlink(file_name.c_str());
    outcome.message = too_big;
    outcome.no_room = true;
    return outcome;
  }
  bool ran = true, copied = true, write_failed = false;
  int status = 0, write_errno = 0;
  auto write_piece = [&](std::string_view piece) {
    write_failed = !dos::write_all(fd, piece);
    if (write_failed) write_errno = errno;
    return !write_failed;
  };
  if (!to_tool) {  // an LZH link: its text is its content
    write_piece(link_text(cat, m));
  } else if (done_here(cat, m)) {
    std::uint64_t since_check = 0;
    over_stored_data(bytes, m, since_check, [&](const char* p, std::size_t n) {
      return write_piece({p, n});
    });
  } else {
    // The tool writes the member straight into the file, which may grow
    // one byte past the header's length and no further: a member that makes
    // more (a forged length) stops there, whatever the disk holds.
    TempFile copy;
    std::vector<std::string> argv;
    if (!copy.write(bytes, repack(cat.format, {&m}))) {
      copied = false;
    } else if (cat.format == Format::kZip) {
      argv = {"unzip", "-p", "-qq", copy.path(), repacked_name(1)};
    } else if (cat.format == Format::kLzh) {
      argv = {"lhasa", "pq", copy.path(), repacked_name(1)};
    } else {
      // Index 0 is the copy's empty placeholder (see repack.h).
      argv = {"unar", "-nr", "-i", "-o", "-", copy.path(), "1"};
    }
    if (copied) status = run_tool_into(argv, fd, m.length + 1, ran, copy.pass_fd());
  }
  struct stat st {};
  const std::uint64_t written =
      fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : ~std::uint64_t{0};
  // unar exits 0 even when a checksum fails: the CRC is checked here.
  const bool whole = to_tool && written == m.length && stop_signal() == 0 &&
                     crc_of_file(fd, written, cat.format) == m.crc;
  // A tool that stopped short for want of room says so only in its status
  // (its message goes nowhere): the rest of the length, asked for now while
  // what it wrote still holds its blocks, tells whether the disk was the
  // cause.
  const bool short_of_room = to_tool && copied && ran && !write_failed && written < m.length &&
                             stop_signal() == 0 && !take_room(fd, written, m.length, ".");
  const bool closed = ::close(fd) == 0;
  if (!closed && !write_failed) write_errno = errno;
  if (!copied) {
    outcome.message = "cannot write a temporary copy in TMPDIR";
  } else if (stop_signal() != 0) {
    outcome.message = "interrupted while extracting " + file_name;
  } else if (!ran) {
    outcome.message = "the archiver's helper could not be run";
  } else if (write_failed || !closed || short_of_room) {
    outcome.no_room = short_of_room || no_room_error(write_errno);
    outcome.message =
        outcome.no_room ? "no room on the disk for " + file_name : "cannot write " + file_name;
  } else if (to_tool && (!whole || (cat.format == Format::kZip && status != 0))) {
    outcome.message = m.dos_name + (written == m.length ? " has a CRC error" : " is damaged");
  } else {
    outcome.ok = true;
    return outcome;
  }
  ::unlink(file_name.c_str());
  outcome.message += ", not extracted";
  return outcome;
}

}  // namespace archivers
