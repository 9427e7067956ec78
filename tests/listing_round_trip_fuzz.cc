// Fuzz entry for the listing's round trip (fuzz_listing_round_trip): an
// archive's headers read by a stand-in, its listing printed as the list
// command prints it, and that listing parsed by the door. The menu must offer
// exactly the members the stand-in shows, under their DOS names, in order, up
// to the table's 997 members. The first byte chooses the format (ZIP, LZH,
// ARC); the rest is the archive. Aborts on a broken invariant. The end-to-end
// tests run it on its corpus (fuzz/corpus/listing_round_trip/).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "door/archive/listing_parser.h"
#include "platform/archivers/arc_reader.h"
#include "platform/archivers/lzh_reader.h"
#include "platform/archivers/member_names.h"
#include "platform/archivers/output_format.h"
#include "platform/archivers/zip_reader.h"
#include "platform/dos/ascii.h"

namespace e2e {

int fuzz_listing_round_trip(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const archivers::Bytes bytes{data + 1, size - 1};
  archivers::Catalogue cat;
  door::ArchiveFamily family = door::ArchiveFamily::kZip;
  switch (data[0] % 3) {
    case 0:
      cat = archivers::read_zip(bytes);
      break;
    case 1:
      cat = archivers::read_lzh(bytes);
      family = door::ArchiveFamily::kIce;
      break;
    default:
      cat = archivers::read_arc(bytes);
      family = door::ArchiveFamily::kPak;
      break;
  }
  if (!cat.readable) return 0;
  archivers::assign_dos_names(cat.members);
  std::string listing;
  if (family == door::ArchiveFamily::kZip) {
    listing = archivers::zip_listing(cat, "FUZZ.ZIP", true);  // as PKUNZIP -vn
  } else if (family == door::ArchiveFamily::kIce) {
    listing = archivers::ice_listing(cat);
  } else {
    listing = archivers::pak_listing(cat);
  }
  std::vector<std::string> names;
  for (const archivers::Member& m : cat.members) {
    if (!m.is_dir) names.push_back(m.dos_name);
  }
  if (family == door::ArchiveFamily::kZip) {  // the ZIP listing is sorted by name
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return dos::ascii_upper(a) < dos::ascii_upper(b);
    });
  }
  auto table = std::make_unique<door::MemberTable>();
  if (door::parse_listing_text(family, listing, *table) != door::ListingResult::kListed)
    std::abort();
  const std::size_t offered = std::min<std::size_t>(names.size(), door::kMaxEntries - 1);
  if (static_cast<std::size_t>(table->members()) != offered) std::abort();
  for (std::size_t i = 0; i < offered; ++i) {
    std::string want = names[i];
    want.resize(12, ' ');
    if (table->entries[i + 1] != want) std::abort();
  }
  return 0;
}

}  // namespace e2e
