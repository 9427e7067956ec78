// The header readers' fuzz entries (readers_fuzz.cc) on their corpora: the
// seed archives and every finding kept as a regression case.

#include <gtest/gtest.h>

#include "platform/dos/fuzz_corpus_for_test.h"

namespace archivers {

int fuzz_zip_reader(const std::uint8_t* data, std::size_t size);
int fuzz_lzh_reader(const std::uint8_t* data, std::size_t size);
int fuzz_arc_reader(const std::uint8_t* data, std::size_t size);

namespace {

TEST(ReadersFuzz, ZipCorpus) { dos::testing::replay_fuzz_corpus("zip_reader", fuzz_zip_reader); }
TEST(ReadersFuzz, LzhCorpus) { dos::testing::replay_fuzz_corpus("lzh_reader", fuzz_lzh_reader); }
TEST(ReadersFuzz, ArcCorpus) { dos::testing::replay_fuzz_corpus("arc_reader", fuzz_arc_reader); }

}  // namespace
}  // namespace archivers
