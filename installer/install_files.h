#pragma once
// What the installer needs of the file system, behind one interface so that
// its steps run under test on memory: the current directory as DOS reports
// it, reading CONFIGWC.BBS, and writing its two output files whole.

#include <string>
#include <string_view>

namespace dos {
class Dos;
}

namespace installer {

struct ReadOutcome {
  bool opened = false;  // false: the file could not be opened (missing, say)
  std::string bytes;    // at most `limit` bytes from the start of the file
};

class InstallFiles {
 public:
  virtual ~InstallFiles() = default;
  // The current directory of the current drive: drive letter, colon, path,
  // a trailing backslash only at the root ("C:\BBS", "C:\").
  virtual std::string current_directory() = 0;
  // Reads up to `limit` bytes of a file in the current directory.
  virtual ReadOutcome read_start(std::string_view name, std::size_t limit) = 0;
  // Creates or replaces a file (a DOS path) with `bytes`: the file is either
  // the complete new one or left as it was, never a part. Returns "" on
  // success, else what went wrong.
  virtual std::string write_whole(std::string_view dos_path, std::string_view bytes) = 0;
};

// The real file system through the DOS layer.
class DosInstallFiles : public InstallFiles {
 public:
  explicit DosInstallFiles(dos::Dos& dos) : dos_(dos) {}
  std::string current_directory() override;
  ReadOutcome read_start(std::string_view name, std::size_t limit) override;
  std::string write_whole(std::string_view dos_path, std::string_view bytes) override;

 private:
  dos::Dos& dos_;
};

}  // namespace installer
