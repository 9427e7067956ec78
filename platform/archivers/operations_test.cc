// Test and extract, in process, over many damaged copies of real archives:
// never a crash or a sanitizer report, one row per member, and an extracted
// file only when it holds exactly the member's length with its CRC.

#include "platform/archivers/operations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/archivers/arc_reader.h"
#include "platform/archivers/crc.h"
#include "platform/archivers/lzh_reader.h"
#include "platform/archivers/member_names.h"
#include "platform/archivers/test_archives.h"
#include "platform/archivers/zip_reader.h"

namespace archivers {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

Catalogue read(Format f, Bytes b) {
  switch (f) {
    case Format::kZip:
      return read_zip(b);
    case Format::kLzh:
      return read_lzh(b);
    case Format::kArc:
      return read_arc(b);
  }
  return {};
}

// Runs in a directory of its own: extraction writes to the current one.
class DamagedArchives : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/arks-ops-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path dir_, old_;
};

TEST_F(DamagedArchives, TestAndExtractStayWhole) {
  struct Seed {
    Format format;
    std::string bytes;
    int rounds;
  };
  const std::string data = std::string(ARKS_TESTDATA_DIR);
  const Seed seeds[] = {
      {Format::kZip, slurp(data + "/IMPLODE5.ZIP"), 80},
      {Format::kZip, testing::make_zip({{"A.TXT", "first member"}, {"B.TXT", "second"}}), 60},
      {Format::kLzh, slurp(data + "/LH1.LZH"), 80},
      {Format::kArc, testing::make_arc({{"A.TXT", "aaaa"}, {"B.TXT", "bbbbbbbb"}}), 6},
  };
  std::mt19937 rng(4711);
  for (const Seed& seed : seeds) {
    for (int round = 0; round < seed.rounds; ++round) {
      std::string bytes = seed.bytes;
      if (round % 4 == 0) {
        bytes.resize(rng() % (bytes.size() + 1));
      } else {
        for (int i = 1 + static_cast<int>(rng() % 4); i > 0; --i) {
          // Headers mostly (either end), now and then the data.
          std::size_t at = rng() % std::min<std::size_t>(bytes.size(), 120);
          if (rng() % 2) at = bytes.size() - 1 - at;
          if (rng() % 5 == 0) at = rng() % bytes.size();
          bytes[at] = static_cast<char>(rng());
        }
      }
      const Bytes b{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
      Catalogue cat = read(seed.format, b);
      assign_dos_names(cat.members);
      std::size_t shown = 0;
      for (const Member& m : cat.members) shown += m.is_dir ? 0 : 1;
      EXPECT_EQ(test_members(cat, b).size(), shown);
      for (const Member& m : cat.members) {
        if (m.is_dir) continue;
        const ExtractOutcome done = extract_member(cat, b, m, "OUT.BIN");
        if (!done.ok) {
          EXPECT_FALSE(fs::exists("OUT.BIN")) << done.message;
          continue;
        }
        const std::string out = slurp("OUT.BIN");
        if (!m.is_link) {  // a link's file holds its text
          EXPECT_EQ(out.size(), m.length);
          const std::uint32_t crc = seed.format == Format::kZip
                                        ? crc32_update(0, out.data(), out.size())
                                        : crc16_update(0, out.data(), out.size());
          EXPECT_EQ(crc, m.crc) << m.dos_name;
        }
        fs::remove("OUT.BIN");
      }
      EXPECT_TRUE(fs::is_empty(dir_));
    }
  }
}

}  // namespace
}  // namespace archivers
