/*
 * Gives DOS paths, drives and file operations a meaning on the host's file system. A path goes
 * through walk, which starts at the drive's root or at its current directory and matches the
 * components one after another against the host's entries without regard to case. The resulting
 * host path goes to the system calls, and their failures come back as DOS errors. dirs_ holds a
 * current directory for each drive, while the process's working directory follows the current
 * drive. Directory listings are cached for the matching, and operations that change the disk or
 * the current directory call forget_listings when they succeed.
 */
#include "platform/dos/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/ascii.h"
#include "platform/dos/error_map.h"
#include "platform/dos/host_path.h"
#include "platform/dos/short_names.h"
#include "platform/dos/write_all.h"

namespace dos {

namespace {

// Once this many directories are cached, read_listing drops them all before it adds another.
constexpr std::size_t kMaxListings = 64;

std::string upper_text(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

bool valid_letter(char letter) {
  char u = ascii_upper(letter);
  return u >= 'A' && u <= 'Z';
}

// The check for a closing slash keeps a root of "/" from giving "//BBS".
std::string join_host(const std::string& root, const std::vector<std::string>& parts) {
  std::string out = root;
  for (const std::string& p : parts) {
    if (out.empty() || out.back() != '/') out.push_back('/');
    out += p;
  }
  return out;
}

// The stored form has no drive and no leading backslash, as in "bbs\files"; an empty text is the
// drive's root. join_stored is the reverse.
std::vector<std::string> split_stored(const std::string& stored) {
  std::vector<std::string> out;
  std::string part;
  for (char c : stored) {
    if (c == '\\') {
      if (!part.empty()) out.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) out.push_back(part);
  return out;
}

std::string join_stored(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out.push_back('\\');
    out += p;
  }
  return out;
}

// The components of `path` below `root`, when it lies there.
bool relative_parts(const std::string& root, const std::string& path,
                    std::vector<std::string>& parts) {
  // The root is tried as written and then with its links resolved, because a working directory
  // reported by the host may be in either form. The slash required after the root keeps /srv/dos2
  // from counting as a place below /srv/dos.
  for (const std::string& r : {root, host_real_path(root)}) {
    std::string_view rest;
    if (r == "/") {
      if (!path.starts_with('/')) continue;
      rest = std::string_view(path).substr(1);
    } else if (path == r) {
      rest = {};
    } else if (path.starts_with(r) && path.size() > r.size() && path[r.size()] == '/') {
      rest = std::string_view(path).substr(r.size() + 1);
    } else {
      continue;
    }
    parts.clear();
    std::string part;
    for (char c : rest) {
      if (c == '/') {
        if (!part.empty()) parts.push_back(part);
        part.clear();
      } else {
        part.push_back(c);
      }
    }
    if (!part.empty()) parts.push_back(part);
    return true;
  }
  return false;
}

bool is_directory(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The result must be a directory that can be opened, so a bare name gives "." and "/A" gives "/",
// not an empty text.
std::string parent_dir(const std::string& host) {
  std::size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host.substr(0, slash);
}

std::string base_name(const std::string& host) {
  std::size_t slash = host.rfind('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// A path component as DOS means it: blanks at a name's end mean nothing
// ("WORK   " is WORK), and "NAME." is DOS for NAME without an extension.
std::string plain_component(std::string part) {
  while (!part.empty() && part.back() == ' ') part.pop_back();
  // A part made of dots alone is left as it is, since walk still has to recognise "." and "..".
  if (part.find_first_not_of('.') != std::string::npos) {
    while (part.back() == '.') part.pop_back();
  }
  return part;
}

}  // namespace

// A letter outside A to Z becomes C, which keeps drive_ - 'A' a valid index into dirs_. If the
// process already stands below the drive's root, that place becomes the current directory: with C:
// at /srv/dos and a working directory of /srv/dos/bbs, dirs_ gets "bbs".
Dos::Dos(DriveMap drives, char drive) : drives_(std::move(drives)), drive_(ascii_upper(drive)) {
  if (!valid_letter(drive_)) drive_ = 'C';
  std::vector<std::string> parts;
  std::string cwd = host_working_directory();
  if (!cwd.empty() && relative_parts(drives_.host_root(drive_), cwd, parts)) {
    dirs_[drive_ - 'A'] = join_stored(parts);
  } else {
    // The process starts where DOS would: the drive's root. A missing root
    // shows on the first file operation.
    int rc = ::chdir(drives_.host_root(drive_).c_str());
    (void)rc;
  }
}

Dos Dos::at_working_directory(DriveMap drives) {
  std::string cwd = host_working_directory();
  // The letter has to be found before the next line moves the drive map away.
  char letter = drives.drive_of(cwd.empty() ? "/" : cwd);
  return Dos(std::move(drives), letter);
}

std::string Dos::host_dir_of(char drive) const {
  return join_host(drives_.host_root(drive), split_stored(dirs_[drive - 'A']));
}

// dirs_ keeps the host's spelling, which the system calls need, so the upper case is made for
// display here.
std::string Dos::current_directory() const {
  return std::string{drive_, ':', '\\'} + upper_text(dirs_[drive_ - 'A']);
}

Dos::Listing* Dos::cached_listing(const std::string& dir) const {
  auto it = std::find_if(listings_.begin(), listings_.end(),
                         [&](const Listing& l) { return l.dir == dir; });
  return it == listings_.end() ? nullptr : &*it;
}

// Reads the directory again even when it is cached, and puts the result in the cache. A directory
// that can't be opened gives an empty listing, not an error. The returned reference must not be
// kept across another call, which may clear the cache.
Dos::Listing& Dos::read_listing(const std::string& dir) const {
  Listing* listing = cached_listing(dir);
  if (listing == nullptr) {
    if (listings_.size() >= kMaxListings) listings_.clear();
    listing = &listings_.emplace_back(Listing{dir, {}, {}, false, {}, {}});
  }
  Listing fresh{dir, {}, {}, false, {}, {}};
  if (DIR* d = ::opendir(dir.c_str())) {
    while (struct dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") fresh.entries.push_back(std::move(name));
    }
    ::closedir(d);
    // Sorting also serves dos_name_in, which searches the entries by halving. In byte order README
    // comes before readme, so README is the one the case-blind lookup finds.
    std::sort(fresh.entries.begin(), fresh.entries.end());
    // emplace keeps the first of several names that differ only in case.
    for (const std::string& n : fresh.entries) fresh.names.emplace(upper_text(n), n);
  }
  *listing = std::move(fresh);
  return *listing;
}

// Works out the short names once per reading. dos_names[i] belongs to entries[i], so the two must
// stay in the same order. Names that already fit DOS are left out of by_short_name, because the
// plain lookup finds them.
const Dos::Listing& Dos::named(Listing& listing) {
  if (listing.named) return listing;
  listing.dos_names = dos_names(listing.entries);
  for (std::size_t i = 0; i < listing.entries.size(); ++i) {
    if (!is_dos_name(listing.entries[i]))
      listing.by_short_name.emplace(listing.dos_names[i], listing.entries[i]);
  }
  listing.named = true;
  return listing;
}

std::string Dos::short_name_entry(Listing& listing, const std::string& upper_name) {
  const Listing& l = named(listing);
  auto hit = l.by_short_name.find(upper_name);
  return hit == l.by_short_name.end() ? std::string() : hit->second;
}

// Returns the host's spelling of a name, or an empty text when nothing matches. It tries the exact
// spelling first, then the cached listing, and then a fresh reading, so most hits need no
// directory scan.
std::string Dos::match_entry(const std::string& dir, const std::string& name) const {
  struct stat st;
  std::string exact = join_host(dir, {name});
  if (::lstat(exact.c_str(), &st) == 0) return name;
  std::string key = upper_text(name);
  // A cached name may have been removed by another process since the reading, so it is checked on
  // disk before it is used.
  auto still_there = [&](const std::string& entry) {
    return !entry.empty() && ::lstat(join_host(dir, {entry}).c_str(), &st) == 0;
  };
  if (Listing* cached = cached_listing(dir)) {
    auto hit = cached->names.find(key);
    if (hit != cached->names.end() && still_there(hit->second)) return hit->second;
  }
  // Not known, or gone since the listing was read: read the directory again.
  Listing& fresh = read_listing(dir);
  auto hit = fresh.names.find(key);
  if (hit != fresh.names.end()) return hit->second;
  // Only an 8.3 name with its "~" can be the short name of a long one.
  // Short names hang on every name the folder holds, so they come from this
  // fresh reading only, and are worked out only once the names themselves
  // have missed: the misses of every day (a scratch file not made yet) cost
  // what they always did.
  const bool short_form = key.find('~') != std::string::npos && is_dos_name(name);
  return short_form ? short_name_entry(fresh, key) : std::string();
}

std::string Dos::dos_name_in(const std::string& dir, const std::string& entry) const {
  if (is_dos_name(entry)) return upper_text(entry);
  const Listing& l = named(read_listing(dir));
  auto at = std::lower_bound(l.entries.begin(), l.entries.end(), entry);
  // lower_bound gives the place where the entry would stand, so the name there must be compared
  // before its index is used.
  if (at == l.entries.end() || *at != entry) return {};
  return l.dos_names[static_cast<std::size_t>(at - l.entries.begin())];
}

Dos::Walk Dos::walk(std::string_view dos_path) const {
  // Host calls end a path at a zero byte and would act on a shorter name than the one given.
  if (dos_path.find('\0') != std::string_view::npos) {
    throw make_error(kBadFileName, std::string(dos_path.substr(0, dos_path.find('\0'))));
  }
  DosPath p = parse_dos_path(dos_path);
  Walk w;
  w.drive = p.drive ? p.drive : drive_;
  // Each drive has its own current directory, so D:X starts from the one on D: even while C: is
  // current. These parts are taken as existing and are not matched again.
  if (!p.absolute) w.parts = split_stored(dirs_[w.drive - 'A']);
  std::string root = drives_.host_root(w.drive);
  std::size_t first_missing = 0;
  // For C:\NOPE\A\..\..\BBS, with NOPE missing, matching stops and first_missing is 0. A is added
  // unchecked, the first ".." leaves one part, and the second leaves none, which turns matching on
  // again for BBS. A ".." at the root stays at the root.
  for (const std::string& written : p.parts) {
    const std::string part = plain_component(written);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!w.parts.empty()) w.parts.pop_back();
      // Back above the first missing component: the rest is matched again.
      if (!w.complete && w.parts.size() <= first_missing) w.complete = true;
      continue;
    }
    if (w.complete) {
      std::string m = match_entry(join_host(root, w.parts), part);
      if (m.empty()) {
        w.complete = false;
        first_missing = w.parts.size();
        w.parts.push_back(part);
      } else {
        w.parts.push_back(m);
      }
    } else {
      w.parts.push_back(part);
    }
  }
  // The number of leading parts known to exist, which short_path uses to tell which names it can
  // look up.
  w.found = w.complete ? w.parts.size() : first_missing;
  return w;
}

// Parts that were not found keep the spelling they were typed in, so a new file or directory gets
// its name as written.
std::string Dos::host_path_of(const Walk& w) const {
  return join_host(drives_.host_root(w.drive), w.parts);
}

std::string Dos::resolve(std::string_view dos_path) const { return host_path_of(walk(dos_path)); }

// The state changes after a chdir has succeeded, so a throw leaves the old drive current.
void Dos::change_drive(char letter) {
  if (!valid_letter(letter)) throw make_error(kDiskNotReady, std::string{letter, ':'});
  char target = ascii_upper(letter);
  std::string host = host_dir_of(target);
  if (::chdir(host.c_str()) != 0) {
    // The drive's current directory is gone: fall back to its root.
    std::string root = drives_.host_root(target);
    if (::chdir(root.c_str()) != 0) throw make_error(kDiskNotReady, std::string{target, ':'});
    dirs_[target - 'A'].clear();
  }
  drive_ = target;
  forget_listings();
}

void Dos::change_directory(std::string_view dos_path) {
  Walk w = walk(dos_path);
  std::string host = host_path_of(w);
  if (!w.complete || !is_directory(host)) throw make_error(kPathNotFound, dos_path);
  // For another drive the process stays where it is; the new directory is just remembered and
  // takes effect when change_drive goes there.
  if (w.drive == drive_ && ::chdir(host.c_str()) != 0) {
    throw error_from_errno(errno, dos_path, host);
  }
  dirs_[w.drive - 'A'] = join_stored(w.parts);
  forget_listings();
}

void Dos::make_directory(std::string_view dos_path) {
  std::string host = resolve(dos_path);
  if (::mkdir(host.c_str(), 0777) != 0) {
    int err = errno;
    if (err == EEXIST) throw make_error(kPathFileAccessError, dos_path);
    throw error_from_errno(err, dos_path, host);
  }
  forget_listings();
}

void Dos::remove_directory(std::string_view dos_path) {
  std::string host = resolve(dos_path);
  if (::rmdir(host.c_str()) != 0) {
    // errno is saved before forget_listings runs, as a later call may overwrite it.
    int err = errno;
    forget_listings();
    if (err == ENOTEMPTY || err == EEXIST) throw make_error(kPathFileAccessError, dos_path);
    throw error_from_errno(err, dos_path, host);
  }
  forget_listings();
}

// stat follows links, so a directory counts as existing and a link with no target does not.
bool Dos::exists(std::string_view dos_path) const {
  struct stat st;
  return ::stat(resolve(dos_path).c_str(), &st) == 0;
}

InputFile Dos::open_for_reading(std::string_view dos_path) const {
  std::string host = resolve(dos_path);
  // O_NONBLOCK: opening a pipe must not wait for its writer; the type is
  // checked before anything is read.
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw error_from_errno(errno, dos_path, host);
  struct stat st;
  // Opening a directory for reading succeeds on the host, so the type has to be refused here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw make_error(kPathFileAccessError, dos_path);
  }
  return InputFile(fd, std::string(dos_path));
}

std::string Dos::read_file(std::string_view dos_path, std::size_t max_bytes) const {
  InputFile in = open_for_reading(dos_path);
  std::string out;
  char buf[65536];
  // Stops at the end of the file or at max_bytes, and what lies beyond the limit is left out
  // without an error. With a limit of 0 the file is still opened, so a missing one is still
  // reported.
  while (out.size() < max_bytes) {
    const std::size_t n = in.read(buf, std::min(sizeof buf, max_bytes - out.size()));
    if (n == 0) break;
    out.append(buf, n);
  }
  return out;
}

std::optional<std::uintmax_t> Dos::file_length(std::string_view dos_path) const {
  struct stat st;
  if (::stat(resolve(dos_path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  return static_cast<std::uintmax_t>(st.st_size);
}

// Replaces a whole file in one step: the bytes go to a temporary file in the same directory,
// because rename can't cross file systems, and the rename then puts it in place. Until that rename
// the old file stays as it was.
void Dos::write_file(std::string_view dos_path, std::string_view bytes, bool owner_only) {
  std::string host = resolve(dos_path);
  std::string name = base_name(host);
  if (name.find_first_of("*?") != std::string::npos) throw make_error(kBadFileName, dos_path);
  if (is_directory(host)) throw make_error(kPathFileAccessError, dos_path);
  std::string dir = parent_dir(host);
  const mode_t mode = owner_only ? 0600 : 0666;
  // The new bytes go into a file with no name until they are whole and on
  // the disk, so a process killed meanwhile leaves nothing (a file holding a
  // secret included); it is then named for the rename alone. Where the
  // file system has no unnamed files, a named one takes the bytes.
  int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  const bool unnamed = fd >= 0;
  std::string temp;
  // Runs when no unnamed file could be opened. O_EXCL refuses a name already in use, and the next
  // attempt number is then tried; another kind of error ends the loop.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = dir + "/.~" + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw error_from_errno(errno, dos_path, host);
  // fsync comes before the rename so that the final name does not point at bytes still waiting to
  // be written.
  bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  int err = errno;
  if (ok && unnamed) {
    // The unnamed file can be reached through its descriptor's entry in /proc, and
    // AT_SYMLINK_FOLLOW makes linkat name the file itself and not that entry.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    ok = false;
    for (int attempt = 0; attempt < 100 && !ok; ++attempt) {
      temp = dir + "/.~" + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt);
      ok = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
      err = errno;
      if (!ok && err != EEXIST) break;
    }
    // No link was made, and temp may hold a name that belongs to another file, so it is cleared to
    // keep the clean-up below from deleting that file.
    if (!ok) temp.clear();
  }
  // close can report a late write error, which counts as a failure, but it must not hide an
  // earlier one.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), host.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    if (!temp.empty()) ::unlink(temp.c_str());
    throw error_from_errno(err, dos_path, host);
  }
  forget_listings();
}

// Writes in place, unlike write_file, so a failure midway can leave part of the bytes in the file.
void Dos::append_file(std::string_view dos_path, std::string_view bytes) {
  std::string host = resolve(dos_path);
  int fd = ::open(host.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw error_from_errno(errno, dos_path, host);
  bool ok = write_all(fd, bytes);
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) throw error_from_errno(err, dos_path, host);
  forget_listings();
}

void Dos::remove_file(std::string_view dos_path) {
  std::string host = resolve(dos_path);
  struct stat st;
  // lstat looks at the link itself, so a link to a directory, or one with no target, can be
  // removed like a file.
  if (::lstat(host.c_str(), &st) != 0) throw error_from_errno(errno, dos_path, host);
  if (S_ISDIR(st.st_mode)) throw make_error(kPathFileAccessError, dos_path);
  if (::unlink(host.c_str()) != 0) throw error_from_errno(errno, dos_path, host);
  forget_listings();
}

void Dos::rename_file(std::string_view from, std::string_view to) {
  std::string host_from = resolve(from);
  struct stat st;
  if (::lstat(host_from.c_str(), &st) != 0) throw error_from_errno(errno, from, host_from);
  std::string host_to = resolve(to);
  // Names match without regard to case, so renaming a.txt to A.TXT leads back to the same host
  // file and is refused as already existing.
  if (host_to == host_from) throw make_error(kFileAlreadyExists, to);
  // RENAME_NOREPLACE has the kernel check for the target and rename in a single step, so a file
  // made in between is not overwritten.
  if (::renameat2(AT_FDCWD, host_from.c_str(), AT_FDCWD, host_to.c_str(), RENAME_NOREPLACE) != 0) {
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
      // The file system cannot refuse a replacement by itself.
      if (::lstat(host_to.c_str(), &st) == 0) throw make_error(kFileAlreadyExists, to);
      if (::rename(host_from.c_str(), host_to.c_str()) != 0) {
        throw error_from_errno(errno, to, host_to);
      }
    } else {
      throw error_from_errno(err, to, host_to);
    }
  }
  forget_listings();
}

void Dos::split_pattern(std::string_view dos_pattern, std::string& host_dir,
                        std::string& last) const {
  DosPath p = parse_dos_path(dos_pattern);
  last.clear();
  if (!p.parts.empty()) {
    last = p.parts.back();
    p.parts.pop_back();
  }
  // Puts the pattern's directory back together without its last part: C:\BBS\*.ZIP gives C:\BBS
  // and leaves *.ZIP in `last`, while *.TXT gives an empty text, which stands for the current
  // directory.
  std::string dir;
  if (p.drive) dir = std::string{p.drive, ':'};
  if (p.absolute) dir += '\\';
  for (std::size_t i = 0; i < p.parts.size(); ++i) {
    if (i) dir += '\\';
    dir += p.parts[i];
  }
  Walk w = walk(dir);
  host_dir = host_path_of(w);
  if (!w.complete || !is_directory(host_dir)) {
    throw make_error(kPathNotFound, dir.empty() ? current_directory() : dir);
  }
}

// Matches the pattern against the host's own names, while list_files matches the DOS names.
// Directories are left out, and the result is sorted because readdir promises no order.
std::vector<std::string> Dos::list_matching(std::string_view dos_pattern) const {
  std::string dir, last;
  split_pattern(dos_pattern, dir, last);
  std::vector<std::string> out;
  if (last.empty()) return out;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) throw error_from_errno(errno, dos_pattern, dir);
  while (struct dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || !wildcard_match(last, name)) continue;
    struct stat st;
    if (::lstat(join_host(dir, {name}).c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
      out.push_back(std::move(name));
    }
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<Dos::FolderFile> Dos::list_files(std::string_view dos_pattern) const {
  std::string dir, last;
  split_pattern(dos_pattern, dir, last);
  std::vector<FolderFile> out;
  if (last.empty()) return out;
  // The reading is fresh, so the short names fit what the folder holds now.
  const Listing& listing = named(read_listing(dir));
  for (std::size_t i = 0; i < listing.entries.size(); ++i) {
    if (!wildcard_match(last, listing.dos_names[i])) continue;
    struct stat st;
    if (::lstat(join_host(dir, {listing.entries[i]}).c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
      out.push_back({listing.entries[i], listing.dos_names[i]});
  }
  return out;
}

std::string Dos::short_path(std::string_view dos_path) const {
  const DosPath p = parse_dos_path(dos_path);
  // When the parts already fit DOS, the path goes back exactly as given, without a look at the
  // disk. Otherwise a full path from the drive's root is built.
  const bool all_short = std::all_of(p.parts.begin(), p.parts.end(), [](const std::string& part) {
    const std::string plain = plain_component(part);
    return plain.empty() || plain == "." || plain == ".." || is_dos_name(plain);
  });
  if (all_short) return std::string(dos_path);
  const Walk w = walk(dos_path);
  const std::string root = drives_.host_root(w.drive);
  std::string out{w.drive, ':', '\\'};
  std::vector<std::string> above;
  for (std::size_t i = 0; i < w.parts.size(); ++i) {
    // `above` collects host names, not short ones, because the lookup needs the real parent
    // directory. A part that is missing or has no short name keeps its spelling.
    std::string name = i < w.found ? dos_name_in(join_host(root, above), w.parts[i]) : "";
    if (i > 0) out.push_back('\\');
    out += name.empty() ? w.parts[i] : name;
    above.push_back(w.parts[i]);
  }
  return out;
}

// The names are collected before the first unlink, so the directory is not changed while it is
// being read. The count covers files removed here, not those gone meanwhile. Another failure
// throws, with the files before it already deleted.
int Dos::delete_matching(std::string_view dos_pattern) {
  std::vector<std::string> names = list_matching(dos_pattern);
  if (names.empty()) return 0;
  std::string dir, last;
  split_pattern(dos_pattern, dir, last);
  int count = 0;
  for (const std::string& name : names) {
    std::string host = join_host(dir, {name});
    if (::unlink(host.c_str()) != 0) {
      if (errno == ENOENT) continue;  // gone meanwhile
      forget_listings();
      throw error_from_errno(errno, dos_pattern, host);
    }
    ++count;
  }
  forget_listings();
  return count;
}

}  // namespace dos
