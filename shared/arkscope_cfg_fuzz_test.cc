// The ARKSCOPE.CFG decoder's fuzz entry (arkscope_cfg_fuzz.cc) on its
// corpus: the file bbshost init writes and every finding kept as a
// regression case.

#include <gtest/gtest.h>

#include "platform/dos/fuzz_corpus_for_test.h"

namespace shared {

int fuzz_arkscope_cfg(const std::uint8_t* data, std::size_t size);

namespace {

TEST(ArkscopeCfgFuzz, Corpus) {
  dos::testing::replay_fuzz_corpus("arkscope_cfg", fuzz_arkscope_cfg);
}

}  // namespace
}  // namespace shared
