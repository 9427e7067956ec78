// The listing's round trip (listing_round_trip_fuzz.cc) on its corpus: the
// seed archives, two of 1000 members, and every finding kept as a regression
// case.

#include <gtest/gtest.h>

#include "platform/dos/fuzz_corpus_for_test.h"

namespace e2e {

int fuzz_listing_round_trip(const std::uint8_t* data, std::size_t size);

namespace {

TEST(ListingRoundTripFuzz, Corpus) {
  dos::testing::replay_fuzz_corpus("listing_round_trip", fuzz_listing_round_trip);
}

}  // namespace
}  // namespace e2e
