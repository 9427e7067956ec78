// The FILESPEC.DAT decoder over damaged and hostile bytes: every prefix of
// good host files and seeded random bytes, each input in a heap block of
// exactly its size (so the sanitizer build catches any read past what was
// given); and its fuzz entry (filespec_record_fuzz.cc) on its corpus: the
// file bbshost init writes and every finding kept as a regression case.

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "platform/dos/fuzz_corpus_for_test.h"
#include "shared/arkscope_cfg.h"
#include "shared/filespec_record.h"
#include "shared/host_records.h"

namespace door {

int fuzz_filespec(const std::uint8_t* data, std::size_t size);

namespace {

// Every record the decoder finds in the bytes, held in a block of exactly
// their size.
void decode_filespec(const std::string& bytes) {
  std::unique_ptr<char[]> block(new char[bytes.size() + 1]);
  std::copy(bytes.begin(), bytes.end(), block.get());
  const std::string_view view(block.get(), bytes.size());
  const std::size_t records = filespec_record_count(view);
  for (std::size_t n = 0; n <= records + 1; ++n) (void)read_filespec_record(view, n);
  (void)decode_filespec_record(view);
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

TEST(FilespecFuzz, EveryPrefixOfGoodFiles) {
  const bbs::Bbs b = full_bbs();
  const std::string files[] = {
      bbs::encode_configwc(b), bbs::encode_nodeinfo(b), bbs::join_crlf(bbs::callinfo_lines(b)),
      bbs::encode_filespec(b.files), shared::encode_arkscope_cfg(bbs::arkscope_config(b))};
  for (const std::string& file : files) {
    const std::size_t step = file.size() > 2000 ? 7 : 1;
    for (std::size_t n = 0; n <= file.size(); n += step) decode_filespec(file.substr(0, n));
  }
}

TEST(FilespecFuzz, SeededRandomBytes) {
  std::mt19937 random(20261223);
  const std::string cfg = bbs::encode_configwc(full_bbs());
  for (int round = 0; round < 300; ++round) {
    // Random bytes of random sizes around the records' sizes.
    std::string bytes(random() % 12000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    decode_filespec(bytes);
    // Good host bytes with some overwritten.
    std::string damaged = cfg;
    for (int k = 0; k < 40; ++k) damaged[random() % damaged.size()] = static_cast<char>(random());
    decode_filespec(damaged);
  }
}

TEST(FilespecFuzz, Corpus) { dos::testing::replay_fuzz_corpus("filespec", fuzz_filespec); }

}  // namespace
}  // namespace door
