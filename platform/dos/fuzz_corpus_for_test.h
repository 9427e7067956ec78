#pragma once
// Test support: runs a fuzz entry on every file of its corpus
// (fuzz/corpus/NAME/ in the source tree: the seeds and every finding kept as
// a regression case). Each input sits in a heap block of exactly its size,
// so the sanitizer build catches any read past what was given; an entry
// aborts on a broken invariant. The file being run is printed first, so a
// crash names it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace dos::testing {

using FuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

// The corpus files of a target, in name order.
inline std::vector<std::filesystem::path> fuzz_corpus(const std::string& target) {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path dir = std::filesystem::path(ARKS_SOURCE_DIR) / "fuzz/corpus" / target;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

inline void replay_fuzz_corpus(const std::string& target, FuzzEntry entry) {
  const std::vector<std::filesystem::path> files = fuzz_corpus(target);
  ASSERT_FALSE(files.empty()) << "no corpus in fuzz/corpus/" << target;
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replaying %s\n", file.c_str());
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), block.get());
    EXPECT_EQ(entry(block.get(), bytes.size()), 0) << file;
  }
}

}  // namespace dos::testing
