#pragma once
// The DOS personality: drive letters mapped onto host directories, the
// current drive and directories, case-insensitive path resolution and the
// file operations that DOS programs expect, failing with DOS error numbers.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// DOS (BASIC run-time) error numbers that the door's error trap decides on.
enum ErrorNumber : int {
  kReturnWithoutCall = 3,
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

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
  // Reads DOS_DRIVE_<letter>=<host directory> from the environment.
  static DriveMap from_environment();
  void set(char letter, std::string host_dir);
  // Host directory of the drive's root, without a trailing slash except "/".
  std::string host_root(char letter) const;
  // The DOS path of a host path: the drive with the longest matching host
  // prefix, the rest in capitals with backslashes ("C:\BBS").
  std::string to_dos(std::string_view host_path) const;

 private:
  std::array<std::string, 26> roots_;
};

// Parsed DOS path: drive letter (0 when none was given), whether it was
// absolute, and its components.
struct DosPath {
  char drive = 0;
  bool absolute = false;
  std::vector<std::string> parts;
};
DosPath parse_dos_path(std::string_view path);

// True when an 8.3-style DOS wildcard pattern ("QX!*.*", "*.ZIP", "A?.TXT")
// matches the name, case-insensitively.
bool wildcard_match(std::string_view pattern, std::string_view name);

class Dos {
 public:
  // Starts on `drive` with the current directory taken from the process's
  // working directory when it lies on that drive, else the drive's root.
  explicit Dos(DriveMap drives, char drive = 'C');

  const DriveMap& drives() const { return drives_; }

  // Host path of a DOS path (relative ones start at the current drive and
  // directory). Existing components are matched case-insensitively; the
  // first missing one and those after it are kept as written.
  std::string resolve(std::string_view dos_path) const;

  char current_drive() const { return drive_; }
  // The current directory of the current drive, as DOS reports it ("C:\BBS",
  // "C:\" at the root).
  std::string current_directory() const;
  // Both keep the process's working directory in step.
  void change_drive(char letter);                    // 71 for a letter outside A-Z
  void change_directory(std::string_view dos_path);  // 76 when it does not exist
  void make_directory(std::string_view dos_path);    // 75 when it exists, 76 no parent

  // Files. Every failure is a DosError carrying the file's DOS path.
  bool exists(std::string_view dos_path) const;
  std::string read_file(std::string_view dos_path) const;   // 53 when missing
  std::optional<std::uintmax_t> file_length(std::string_view dos_path) const;
  // Creates or replaces: the bytes land whole or not at all.
  void write_file(std::string_view dos_path, std::string_view bytes);
  void append_file(std::string_view dos_path, std::string_view bytes);
  void remove_file(std::string_view dos_path);             // 53 when missing
  void rename_file(std::string_view from, std::string_view to);  // 53, 58
  // Deletes every file matching a wildcard pattern (directory part allowed);
  // returns how many. No match is not an error.
  int delete_matching(std::string_view dos_pattern);
  // Names in the directory of the pattern that match it.
  std::vector<std::string> list_matching(std::string_view dos_pattern) const;

 private:
  DriveMap drives_;
  char drive_;
  std::array<std::string, 26> dirs_;  // per drive, "\BBS" style, "" = root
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
  // Appends text + CR LF.
  void line(std::string_view text);
  void close();

 private:
  int fd_ = -1;
};

}  // namespace dos
