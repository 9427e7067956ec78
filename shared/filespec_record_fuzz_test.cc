// The FILESPEC.DAT decoder's fuzz entry (filespec_record_fuzz.cc) on its
// corpus: the file bbshost init writes and every finding kept as a
// regression case.

#include <gtest/gtest.h>

#include "platform/dos/fuzz_corpus_for_test.h"

namespace door {

int fuzz_filespec(const std::uint8_t* data, std::size_t size);

namespace {

TEST(FilespecFuzz, Corpus) { dos::testing::replay_fuzz_corpus("filespec", fuzz_filespec); }

}  // namespace
}  // namespace door
