// What the stand-ins print, read back by the door (stand_in_to_door_fuzz.cc),
// on the corpora: the seed archives, two of 1000 members, and every finding
// kept as a regression case.

#include <gtest/gtest.h>

#include "platform/dos/fuzz_corpus_for_test.h"

namespace e2e {

int fuzz_listing_round_trip(const std::uint8_t* data, std::size_t size);
int fuzz_test_round_trip(const std::uint8_t* data, std::size_t size);

namespace {

TEST(StandInToDoorFuzz, ListingCorpus) {
  dos::testing::replay_fuzz_corpus("listing_round_trip", fuzz_listing_round_trip);
}

TEST(StandInToDoorFuzz, TestOutputCorpus) {
  dos::testing::replay_fuzz_corpus("test_round_trip", fuzz_test_round_trip);
}

}  // namespace
}  // namespace e2e
