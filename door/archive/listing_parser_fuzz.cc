// Fuzz entries for the three listing parsers: fuzz/libfuzzer_main.cc makes
// each a libFuzzer target (fuzz_listing_zip, fuzz_listing_pak,
// fuzz_listing_ice), and the archive tests run them on their corpora
// (fuzz/corpus/NAME/). The whole input is the listing file (QX!-VVV). Each
// aborts on a broken invariant.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "door/archive/listing_parser.h"
#include "platform/dos/dos.h"

namespace door {

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

int parse_family(ArchiveFamily family, const std::uint8_t* data, std::size_t size) {
  const std::string_view listing(reinterpret_cast<const char*>(data), size);
  // The table is large; the heap keeps the fuzzer's stack small.
  auto table = std::make_unique<MemberTable>();
  table->member_count = 7;  // what an earlier listing left
  table->data_start = 3;
  ListingResult result;
  try {
    result = parse_listing_text(family, listing, *table);
  } catch (const dos::DosError& e) {
    // Only a listing without a single line is refused this way.
    check(e.number() == dos::kInputPastEnd);
    check(listing.empty() || listing == "\x1a");
    return 0;
  }
  check(result == ListingResult::kListed || result == ListingResult::kNotAvailable);
  check(table->member_count >= 0 && table->member_count <= kMaxEntries);
  check(table->data_start >= 0);
  if (family == ArchiveFamily::kPak) check(table->data_start == 0);
  if (table->data_start == 0 && family != ArchiveFamily::kPak) check(table->member_count == 0);
  for (int slot = 1; slot <= table->member_count; ++slot) {
    const std::size_t width = table->entries[static_cast<std::size_t>(slot)].size();
    // ZIP entries are padded to 12; PAK and ICE ones are cut from the line
    // and shorter when it is.
    check(family == ArchiveFamily::kZip ? width == 12 : width <= 12);
  }
  return 0;
}

}  // namespace

int fuzz_listing_zip(const std::uint8_t* data, std::size_t size) {
  return parse_family(ArchiveFamily::kZip, data, size);
}

int fuzz_listing_pak(const std::uint8_t* data, std::size_t size) {
  return parse_family(ArchiveFamily::kPak, data, size);
}

int fuzz_listing_ice(const std::uint8_t* data, std::size_t size) {
  return parse_family(ArchiveFamily::kIce, data, size);
}

}  // namespace door
