#pragma once
// Benchmarks: a temporary directory under /tmp for the archives a benchmark
// makes, removed on every way out unless it is to be kept.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace bench {

struct TempDir {
  explicit TempDir(bool keep_it) : keep(keep_it) {
    char pattern[] = "/tmp/arks-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary directory");
    path = pattern;
  }
  ~TempDir() {
    if (keep) {
      std::printf("kept %s\n", path.c_str());
    } else {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path path;
  bool keep;
};

}  // namespace bench
