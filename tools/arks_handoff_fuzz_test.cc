// The ARKS.DAT decoder's fuzz entry (arks_handoff_fuzz.cc) on its corpus: the
// hand-off the door writes, damaged ones, and every finding kept as a
// regression case.

#include <gtest/gtest.h>

#include "platform/dos/fuzz_corpus_for_test.h"

namespace bbs {

int fuzz_arks_handoff(const std::uint8_t* data, std::size_t size);

namespace {

TEST(ArksHandoffFuzz, Corpus) {
  dos::testing::replay_fuzz_corpus("arks_handoff", fuzz_arks_handoff);
}

}  // namespace
}  // namespace bbs
