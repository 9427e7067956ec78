#pragma once
// The DOS personality: drive letters mapped onto host directories, the
// current drive and directories, case-insensitive path resolution and the
// file operations that DOS programs expect, failing with DOS error numbers.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/input_file.h"

namespace dos {

// DOS (BASIC run-time) error numbers that the door's error trap decides on.
enum ErrorNumber : int {
  kReturnWithoutCall = 3,
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kInternalError = 51,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kRenameAcrossDisks = 74,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// A failed DOS operation: the error number and a message naming the DOS path.
class DosError : public std::runtime_error {
 public:
  DosError(int number, const std::string& what) : std::runtime_error(what), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// Drive letters to host directories. A letter with no setting maps to "/".
class DriveMap {
 public:
  // Reads DOS_DRIVE_<letter>=<host directory> from the environment. A
  // relative directory is taken from the working directory at the time.
  static DriveMap from_environment();
  // Maps a drive (letter in either case; others are ignored). "" unmaps it.
  void set(char letter, std::string host_dir);
  // True when the letter has a setting of its own (not the "/" default).
  bool mapped(char letter) const;
  // Host directory of the drive's root, without a trailing slash except "/".
  std::string host_root(char letter) const;
  // The DOS path of a host path: the drive with the longest matching host
  // prefix, the rest in capitals with backslashes ("C:\BBS"). Ties go to a
  // mapped drive, then to the earliest letter from C on (A and B last).
  std::string to_dos(std::string_view host_path) const;
  // The drive letter that to_dos picks for the host path.
  char drive_of(std::string_view host_path) const;

 private:
  std::array<std::string, 26> roots_;
};

// Parsed DOS path: drive letter (0 when none was given, else upper case),
// whether it was absolute, and its components ("." and ".." kept, empty
// ones dropped). Both "\\" and "/" separate components.
struct DosPath {
  char drive = 0;
  bool absolute = false;
  std::vector<std::string> parts;
};
DosPath parse_dos_path(std::string_view path);

// True when an 8.3-style DOS wildcard pattern ("QX!*.*", "*.ZIP", "A?.TXT")
// matches the name, case-insensitively. Pattern and name are split at their
// last dot into a name part and an extension; each part is matched on its
// own: "*" matches the rest of the part, "?" one character or nothing at the
// part's end. A pattern without a dot matches names without an extension;
// "*.*" matches every name. Parts longer than 8.3 are matched as they stand.
bool wildcard_match(std::string_view pattern, std::string_view name);

class Dos {
 public:
  // Starts on `drive` with the current directory taken from the process's
  // working directory when it lies on that drive, else the drive's root.
  explicit Dos(DriveMap drives, char drive = 'C');
  // Starts on the drive that holds the process's working directory (as
  // DriveMap::drive_of picks it), in that directory. Programs started by the
  // door use this, so that they run where the door ran them.
  static Dos at_working_directory(DriveMap drives);

  const DriveMap& drives() const { return drives_; }

  // Host path of a DOS path (relative ones start at the current drive and
  // directory). Existing components are matched case-insensitively; the
  // first missing one and those after it are kept as written. ".." never
  // climbs above the drive's root; blanks at a component's end are dropped
  // ("C:\WORK   " is C:\WORK), and so is a trailing dot ("MYFILE03." means
  // no extension). Throws DosError 64 for a path holding a
  // NUL byte.
  std::string resolve(std::string_view dos_path) const;

  char current_drive() const { return drive_; }
  // The current directory of the current drive, as DOS reports it ("C:\BBS",
  // "C:\" at the root).
  std::string current_directory() const;
  // Both keep the process's working directory in step.
  // 71 for a letter outside A-Z or a drive whose root cannot be entered; a
  // drive whose current directory has gone starts again at its root.
  void change_drive(char letter);
  // A path on another drive changes that drive's current directory only,
  // as DOS does.
  void change_directory(std::string_view dos_path);  // 76 when it does not exist
  void make_directory(std::string_view dos_path);    // 75 when it exists, 76 no parent
  void remove_directory(std::string_view dos_path);  // an empty one; 53/76 missing, 75 not empty

  // Files. Every failure is a DosError carrying the file's DOS path.
  bool exists(std::string_view dos_path) const;
  // 53 when missing; 75 for anything but a regular file (a directory, a
  // pipe, a device), so a read never waits for a writer or runs on without
  // end. At most `max_bytes` are read: the start of a larger file.
  std::string read_file(std::string_view dos_path,
                        std::size_t max_bytes = static_cast<std::size_t>(-1)) const;
  // The file opened for reading a block at a time (input_file.h), with the
  // same checks as read_file: 53 when missing, 75 for anything but a
  // regular file.
  InputFile open_for_reading(std::string_view dos_path) const;
  // Empty when there is no such file.
  std::optional<std::uintmax_t> file_length(std::string_view dos_path) const;
  // Creates or replaces: the bytes land whole or not at all (a temporary file
  // in the same directory, renamed over the target). 64 for a name holding
  // a wildcard.
  // `owner_only` makes a file that only this user can read (for a file that
  // holds a secret).
  void write_file(std::string_view dos_path, std::string_view bytes, bool owner_only = false);
  // Creates the file when missing.
  void append_file(std::string_view dos_path, std::string_view bytes);
  void remove_file(std::string_view dos_path);  // 53 when missing
  // 53 when `from` is missing, 58 when `to` exists (never replaced), 76 when
  // the target directory is missing, 74 across file systems.
  void rename_file(std::string_view from, std::string_view to);
  // Deletes every file matching a wildcard pattern (directory part allowed);
  // returns how many. No match is not an error.
  int delete_matching(std::string_view dos_pattern);
  // Names (as stored on the host) of the files, not directories, in the
  // directory of the pattern that match it, sorted. 76 when the directory
  // does not exist.
  std::vector<std::string> list_matching(std::string_view dos_pattern) const;

  // A file as DOS sees it: its name on the host and its DOS name (the name
  // itself in capitals when it is a valid 8.3 name, else its short name,
  // see short_names.h).
  struct FolderFile {
    std::string host_name;
    std::string dos_name;
  };
  // The files, not directories, in the directory of the pattern whose DOS
  // names match it, in the byte order of their host names. 76 when the
  // directory does not exist.
  std::vector<FolderFile> list_files(std::string_view dos_pattern) const;
  // The path with each component that names an existing entry by a name
  // that is not a valid 8.3 name given as that entry's short name, the way
  // DOS hands paths to its programs: "C:\FILES\My Game v1.2.zip" is
  // C:\FILES\MYGAME~1.ZIP. A path whose components are all 8.3 names (or
  // "." and "..") comes back as it was given; any other comes back whole
  // (from the drive's root), what does not exist as written.
  std::string short_path(std::string_view dos_path) const;

 private:
  struct Listing {
    std::string dir;                           // host directory
    std::map<std::string, std::string> names;  // upper-cased name -> entry
    std::vector<std::string> entries;          // every entry, in byte order
    // The entries' DOS names (dos_names), worked out when first asked for:
    // aligned with `entries`, and the entries that have a short name by it.
    bool named = false;
    std::vector<std::string> dos_names;
    std::map<std::string, std::string> by_short_name;
  };
  // A DOS path walked to its drive and host components below the drive root.
  struct Walk {
    char drive = 0;
    std::vector<std::string> parts;
    bool complete = true;   // every component exists
    std::size_t found = 0;  // how many of `parts` exist, from the first
  };
  Walk walk(std::string_view dos_path) const;
  std::string host_path_of(const Walk& w) const;
  // The host entry of `dir` that matches `name` case-insensitively (an exact
  // match first), else the entry whose short name it is, or "" when there is
  // none. Listings are cached; a miss or a vanished entry reads the
  // directory again, and only that fresh reading gives short names.
  std::string match_entry(const std::string& dir, const std::string& name) const;
  Listing& read_listing(const std::string& dir) const;
  Listing* cached_listing(const std::string& dir) const;
  // The listing with its entries' DOS names worked out.
  static const Listing& named(Listing& listing);
  // The entry whose short name is `upper_name`, or "" when none.
  static std::string short_name_entry(Listing& listing, const std::string& upper_name);
  // The DOS name of the entry `entry` of `dir` ("" when it is not there).
  std::string dos_name_in(const std::string& dir, const std::string& entry) const;
  std::string host_dir_of(char drive) const;
  void forget_listings() const { listings_.clear(); }
  // The pattern's directory on the host and its last component.
  void split_pattern(std::string_view dos_pattern, std::string& host_dir, std::string& last) const;

  DriveMap drives_;
  char drive_;
  std::array<std::string, 26> dirs_;       // per drive, host names joined by "\", "" = root
  mutable std::vector<Listing> listings_;  // directory listings read so far
};

// A log file opened for appending for its whole life. Each line is one
// write(2) on an O_APPEND descriptor, so lines from several nodes never
// interleave.
class AppendLog {
 public:
  AppendLog() = default;
  explicit AppendLog(const std::string& host_path);  // DosError 75/76 on failure
  AppendLog(AppendLog&&) noexcept;
  AppendLog& operator=(AppendLog&&) noexcept;
  ~AppendLog();
  bool is_open() const { return fd_ >= 0; }
  // Appends text + CR LF in one write. DosError 52 when the log is not
  // open, 61 when the disk is full, 57 for another failure.
  void line(std::string_view text);
  void close();

 private:
  int fd_ = -1;
};

}  // namespace dos
