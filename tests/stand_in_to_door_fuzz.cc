// Fuzz entries for what the stand-ins print and the door reads back
// (fuzz_listing_round_trip, fuzz_test_round_trip): an archive's headers read
// by a stand-in, its listing or test output printed as the list and test
// commands print them, and that text parsed by the door. The first byte
// chooses the format (ZIP, LZH, ARC); the rest is the archive. Each aborts on
// a broken invariant. The end-to-end tests run them on their corpora
// (fuzz/corpus/NAME/).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "door/archive/listing_parser.h"
#include "door/test/test_rows.h"
#include "platform/archivers/arc_reader.h"
#include "platform/archivers/lzh_reader.h"
#include "platform/archivers/member_names.h"
#include "platform/archivers/output_format.h"
#include "platform/archivers/zip_reader.h"
#include "platform/dos/ascii.h"

namespace e2e {

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

// The archive read as the stand-in of its family reads it, its members named.
struct Read {
  door::ArchiveFamily family = door::ArchiveFamily::kZip;
  archivers::Catalogue cat;
  std::vector<const archivers::Member*> shown;  // in archive order
};

Read read_archive(const std::uint8_t* data, std::size_t size) {
  Read r;
  const archivers::Bytes bytes{data + 1, size - 1};
  switch (data[0] % 3) {
    case 0:
      r.cat = archivers::read_zip(bytes);
      break;
    case 1:
      r.cat = archivers::read_lzh(bytes);
      r.family = door::ArchiveFamily::kIce;
      break;
    default:
      r.cat = archivers::read_arc(bytes);
      r.family = door::ArchiveFamily::kPak;
      break;
  }
  archivers::assign_dos_names(r.cat.members);
  for (const archivers::Member& m : r.cat.members) {
    if (!m.is_dir) r.shown.push_back(&m);
  }
  return r;
}

std::string listing_of(const Read& r) {
  if (r.family == door::ArchiveFamily::kZip) {
    return archivers::zip_listing(r.cat, "FUZZ.ZIP", true);  // as PKUNZIP -vn
  }
  return r.family == door::ArchiveFamily::kIce ? archivers::ice_listing(r.cat)
                                               : archivers::pak_listing(r.cat);
}

std::string padded(std::string name, std::size_t width) {
  name.resize(width, ' ');
  return name;
}

}  // namespace

// The menu offers exactly the members the stand-in shows, under their DOS
// names, in the listing's order, up to the table's 997.
int fuzz_listing_round_trip(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Read r = read_archive(data, size);
  if (!r.cat.readable) return 0;
  std::vector<std::string> names;
  for (const archivers::Member* m : r.shown) names.push_back(m->dos_name.str());
  if (r.family == door::ArchiveFamily::kZip) {  // the ZIP listing is sorted by name
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return dos::ascii_upper(a) < dos::ascii_upper(b);
    });
  }
  auto table = std::make_unique<door::MemberTable>();
  check(door::parse_listing_text(r.family, listing_of(r), *table) == door::ListingResult::kListed);
  const std::size_t offered = std::min<std::size_t>(names.size(), door::kMaxEntries - 1);
  check(static_cast<std::size_t>(table->members()) == offered);
  for (std::size_t i = 0; i < offered; ++i) check(table->entries[i + 1] == padded(names[i], 12));
  return 0;
}

// The integrity test shows one row per member the stand-in tested, in its
// order, under its DOS name, passed exactly when the stand-in found it whole.
// Each member's condition comes from its CRC, so the fuzzer chooses them; the
// data start is the one the listing gave.
int fuzz_test_round_trip(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Read r = read_archive(data, size);
  if (!r.cat.readable) return 0;
  auto table = std::make_unique<door::MemberTable>();
  check(door::parse_listing_text(r.family, listing_of(r), *table) == door::ListingResult::kListed);
  std::vector<archivers::TestRow> tested;
  for (const archivers::Member* m : r.shown)
    tested.push_back({m->dos_name.str(), static_cast<archivers::Condition>(m->crc % 7)});
  std::string output;
  if (r.family == door::ArchiveFamily::kZip) {
    output = archivers::zip_test("FUZZ.ZIP", tested);
  } else if (r.family == door::ArchiveFamily::kIce) {
    output = archivers::ice_test(tested);
  } else {
    output = archivers::pak_test(tested);
  }
  const auto rows = door::test_rows(r.family, output, table->data_start);
  if (tested.empty() && r.family != door::ArchiveFamily::kZip) {
    check(!rows);  // nothing tested: no table
    return 0;
  }
  check(rows && rows->size() == tested.size());
  const std::string lead = r.family == door::ArchiveFamily::kZip   ? "Testing: "
                           : r.family == door::ArchiveFamily::kPak ? "Checking "
                                                                   : "Testing   ";
  for (std::size_t i = 0; i < tested.size(); ++i) {
    check((*rows)[i].text == lead + padded(tested[i].name, 12) + "   ");
    check((*rows)[i].pass == (tested[i].condition == archivers::Condition::kOk));
  }
  return 0;
}

}  // namespace e2e
