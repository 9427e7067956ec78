// The listing parsers' fuzz entries (listing_parser_fuzz.cc) on their
// corpora: the stand-ins' listings of the seed archives, their failure
// texts, and every finding kept as a regression case.

#include <gtest/gtest.h>

#include "platform/dos/fuzz_corpus_for_test.h"

namespace door {

int fuzz_listing_zip(const std::uint8_t* data, std::size_t size);
int fuzz_listing_pak(const std::uint8_t* data, std::size_t size);
int fuzz_listing_ice(const std::uint8_t* data, std::size_t size);

namespace {

TEST(ListingParserFuzz, ZipCorpus) {
  dos::testing::replay_fuzz_corpus("listing_zip", fuzz_listing_zip);
}
TEST(ListingParserFuzz, PakCorpus) {
  dos::testing::replay_fuzz_corpus("listing_pak", fuzz_listing_pak);
}
TEST(ListingParserFuzz, IceCorpus) {
  dos::testing::replay_fuzz_corpus("listing_ice", fuzz_listing_ice);
}

}  // namespace
}  // namespace door
