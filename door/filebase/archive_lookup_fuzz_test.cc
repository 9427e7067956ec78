// The FILESPEC.DAT search's fuzz entry (archive_lookup_fuzz.cc) on its
// corpus: names of the demo's records before the file bbshost init writes,
// and every finding kept as a regression case.

#include <gtest/gtest.h>

#include "platform/dos/fuzz_corpus_for_test.h"

namespace door {

int fuzz_filespec_search(const std::uint8_t* data, std::size_t size);

namespace {

TEST(FilespecSearchFuzz, Corpus) {
  dos::testing::replay_fuzz_corpus("filespec_search", fuzz_filespec_search);
}

}  // namespace
}  // namespace door
