#pragma once
// Test support: a fresh directory under /tmp for one test, removed after it,
// with the process's working directory put back (the DOS layer moves it).

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace dos::testing {

class TempDir {
 public:
  TempDir() {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) saved_cwd_ = cwd;
    char tmpl[] = "/tmp/arks-dos-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) std::abort();
    path_ = tmpl;
  }
  ~TempDir() {
    if (!saved_cwd_.empty() && ::chdir(saved_cwd_.c_str()) != 0) {
      int rc = ::chdir("/");
      (void)rc;
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

  // Writes a file (and its directories) below the temporary directory.
  void write(const std::string& rel, const std::string& bytes = "x") const {
    std::filesystem::path p = path_ + "/" + rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  void mkdir(const std::string& rel) const {
    std::filesystem::create_directories(path_ + "/" + rel);
  }
  bool has(const std::string& rel) const {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path_ + "/" + rel, ec));
  }
  std::string read(const std::string& rel) const {
    std::ifstream in(path_ + "/" + rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
  std::string saved_cwd_;
};

}  // namespace dos::testing
