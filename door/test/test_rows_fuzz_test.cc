// The test-output parsers' fuzz entries (test_rows_fuzz.cc) on their
// corpora: the stand-ins' test output of the seed archives and of a missing
// archive, and every finding kept as a regression case.

#include <gtest/gtest.h>

#include "platform/dos/fuzz_corpus_for_test.h"

namespace door {

int fuzz_test_zip(const std::uint8_t* data, std::size_t size);
int fuzz_test_pak(const std::uint8_t* data, std::size_t size);
int fuzz_test_ice(const std::uint8_t* data, std::size_t size);

namespace {

TEST(TestRowsFuzz, ZipCorpus) { dos::testing::replay_fuzz_corpus("test_zip", fuzz_test_zip); }
TEST(TestRowsFuzz, PakCorpus) { dos::testing::replay_fuzz_corpus("test_pak", fuzz_test_pak); }
TEST(TestRowsFuzz, IceCorpus) { dos::testing::replay_fuzz_corpus("test_ice", fuzz_test_ice); }

}  // namespace
}  // namespace door
