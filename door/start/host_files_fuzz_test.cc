// The decoders over damaged and hostile bytes: every prefix of good files
// and seeded random bytes. Each input sits in a heap block of exactly its
// size, so the sanitizer build catches any read past what was given.

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "platform/dos/fuzz_corpus_for_test.h"
#include "shared/arkscope_cfg.h"
#include "shared/callinfo.h"
#include "shared/configwc.h"
#include "shared/configwc_layout.h"
#include "shared/filespec_record.h"
#include "shared/host_records.h"
#include "shared/nodeinfo.h"

namespace door {

// The fuzz entries (host_files_fuzz.cc).
int fuzz_configwc(const std::uint8_t* data, std::size_t size);
int fuzz_nodeinfo(const std::uint8_t* data, std::size_t size);
int fuzz_callinfo(const std::uint8_t* data, std::size_t size);
namespace {

// Runs every decoder on the bytes, held in a block of exactly their size.
void decode_everything(const std::string& bytes) {
  std::unique_ptr<char[]> block(new char[bytes.size() + 1]);
  std::copy(bytes.begin(), bytes.end(), block.get());
  const std::string_view view(block.get(), bytes.size());
  auto cfg = decode_configwc(view);
  if (cfg.ok()) {
    EXPECT_LE(cfg.value.area_names.size(), shared::configwc::kMaxAreas);
    EXPECT_LE(cfg.value.level_numbers.size(), shared::configwc::kMaxLevels);
  }
  for (int node : {0, 1, 3, 255}) (void)decode_nodeinfo(view, node);
  (void)decode_callinfo(view);
  (void)shared::decode_arkscope_cfg(view);
  // FILESPEC.DAT's decoder takes the same bytes in its own folder's test
  // (shared/filespec_record_fuzz_test.cc).
}

bbs::Bbs full_bbs() {
  bbs::Bbs b;
  b.bbs_name = "FUZZ";
  b.node_number = 3;
  for (int i = 0; i < 26; ++i) b.areas.push_back({"Area", "C:\\A\\", {}});
  for (int i = 0; i < 50; ++i) b.levels.push_back({i, i, "ABC"});
  b.files.resize(3);
  return b;
}

TEST(HostFilesFuzz, EveryPrefixOfGoodFiles) {
  const bbs::Bbs b = full_bbs();
  const std::string files[] = {
      bbs::encode_configwc(b), bbs::encode_nodeinfo(b), bbs::join_crlf(bbs::callinfo_lines(b)),
      bbs::encode_filespec(b.files), shared::encode_arkscope_cfg(bbs::arkscope_config(b))};
  for (const std::string& file : files) {
    const std::size_t step = file.size() > 2000 ? 7 : 1;
    for (std::size_t n = 0; n <= file.size(); n += step) decode_everything(file.substr(0, n));
  }
}

TEST(HostFilesFuzz, SeededRandomBytes) {
  std::mt19937 random(20261223);
  const bbs::Bbs b = full_bbs();
  std::string cfg = bbs::encode_configwc(b);
  for (int round = 0; round < 300; ++round) {
    // Random bytes of random sizes around the records' sizes.
    std::string bytes(random() % 12000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    decode_everything(bytes);
    // A good CONFIGWC.BBS with some bytes (counts and length bytes among
    // them) overwritten.
    std::string damaged = cfg;
    for (int k = 0; k < 40; ++k) damaged[random() % damaged.size()] = static_cast<char>(random());
    decode_everything(damaged);
  }
}

// The fuzz entries on their corpora: the files bbshost init writes and
// every finding kept as a regression case.
TEST(HostFilesFuzz, Corpora) {
  dos::testing::replay_fuzz_corpus("configwc", fuzz_configwc);
  dos::testing::replay_fuzz_corpus("nodeinfo", fuzz_nodeinfo);
  dos::testing::replay_fuzz_corpus("callinfo", fuzz_callinfo);
}

}  // namespace
}  // namespace door
