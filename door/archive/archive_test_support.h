#pragma once
// Test support for the archive layer: a temporary directory mapped as drive
// C, and a runner fake that plays an archiver by writing a canned output.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/runner.h"

namespace door::testing_support {

// A fresh directory under /tmp, removed again at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = "/tmp/arks-archive-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Drive C is the directory; the DOS layer starts in its root.
inline dos::Dos dos_on(const TempDir& dir) {
  dos::DriveMap drives;
  drives.set('C', dir.path().string());
  dos::Dos dos(drives, 'C');
  dos.change_directory("C:\\");
  return dos;
}

// Records every command; when `output` is set, writes it to the command's
// output file as the archiver would, else leaves no file (as a program that
// cannot be started).
class CannedRunner : public dos::ProgramRunner {
 public:
  explicit CannedRunner(dos::Dos& dos) : dos_(dos) {}
  std::optional<std::string> output;
  std::vector<dos::Command> commands;

  int run(const dos::Command& command) override {
    commands.push_back(command);
    if (!output) return -1;
    dos_.write_file(command.output_file, *output);
    return 0;
  }

 private:
  dos::Dos& dos_;
};

}  // namespace door::testing_support
