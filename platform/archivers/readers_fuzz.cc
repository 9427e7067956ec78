// Fuzz entries for the three header readers: fuzz/libfuzzer_main.cc makes
// each a libFuzzer target (fuzz_zip_reader, fuzz_lzh_reader,
// fuzz_arc_reader), and the archiver tests run them on their corpora
// (fuzz/corpus/NAME/). The whole input is the archive file. Each reads the
// headers, names the members and prints the listing, as a list command
// does, both from the catalogue and a member at a time straight from the
// bytes (the two must agree to the byte), and aborts on a broken invariant.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/archivers/arc_reader.h"
#include "platform/archivers/listing.h"
#include "platform/archivers/lzh_reader.h"
#include "platform/archivers/member_names.h"
#include "platform/archivers/output_format.h"
#include "platform/archivers/zip_reader.h"
#include "platform/dos/ascii.h"

namespace archivers {

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

// What holds for any catalogue, once its names are assigned.
void check_catalogue(const Catalogue& cat, const Bytes& bytes) {
  // Every entry comes from header bytes of its own.
  check(cat.members.size() <= bytes.size);
  std::unordered_set<std::string> shown;
  for (const Member& m : cat.members) {
    if (!m.truncated) check(bytes.has(m.data_offset, m.packed));
    if (m.is_dir) continue;
    check(is_valid_dos_name(m.dos_name));
    check(shown.insert(dos::ascii_upper(m.dos_name)).second);  // no two members shown alike
  }
}

// Every line of a listing ends in CR LF.
void check_lines(const std::string& text) {
  check(text.empty() || text.ends_with("\r\n"));
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    check(at > 0 && text[at - 1] == '\r');
}

Catalogue read_named(Catalogue (*reader)(Bytes, const LetGo&), const std::uint8_t* data,
                     std::size_t size) {
  const Bytes bytes{data, size};
  std::size_t let_go = 0;
  Catalogue cat = reader(bytes, [&let_go] { ++let_go; });
  // A ZIP directory is walked twice: checked whole, then read.
  check(let_go <= 2 * (cat.members.size() / kLetGoEvery));
  assign_dos_names(cat.members);
  check_catalogue(cat, bytes);
  return cat;
}

// The listing as the stand-in makes it, a member at a time from the bytes,
// is `from_catalogue` (empty when the catalogue is not readable).
void check_streamed(Format format, const std::uint8_t* data, std::size_t size, bool sorted,
                    const std::string& from_catalogue) {
  std::string out;
  const WalkEnd end =
      list_archive(format, Bytes{data, size}, "FUZZ.ZIP", sorted, nullptr, out, nullptr);
  check(end.readable == !from_catalogue.empty());
  check(out == from_catalogue);
}

}  // namespace

// The members whose local header is whole and their own own their bytes,
// from that header to the end of their data: no two share any.
void check_zip_bytes_owned(const Catalogue& cat) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> owned;  // [header, data end)
  for (const Member& m : cat.members) {
    if (!m.header_ok || m.truncated) continue;
    check(m.data_offset >= m.header_offset + 30);
    owned.emplace_back(m.header_offset, m.data_offset + m.packed);
  }
  std::sort(owned.begin(), owned.end());
  for (std::size_t i = 1; i < owned.size(); ++i) check(owned[i].first >= owned[i - 1].second);
}

int fuzz_zip_reader(const std::uint8_t* data, std::size_t size) {
  const Catalogue cat = read_named(read_zip, data, size);
  check(cat.format == Format::kZip);
  check_zip_bytes_owned(cat);
  if (cat.readable) {
    for (const Member& m : cat.members) check(zip_method_name(m) != nullptr);
  }
  for (const bool sorted : {false, true}) {
    const std::string listing = cat.readable ? zip_listing(cat, "FUZZ.ZIP", sorted) : "";
    check_lines(listing);
    check_streamed(Format::kZip, data, size, sorted, listing);
  }
  return 0;
}

int fuzz_lzh_reader(const std::uint8_t* data, std::size_t size) {
  const Catalogue cat = read_named(read_lzh, data, size);
  check(cat.format == Format::kLzh);
  const std::string listing = cat.readable ? ice_listing(cat) : "";
  check_lines(listing);
  check_streamed(Format::kLzh, data, size, false, listing);
  return 0;
}

int fuzz_arc_reader(const std::uint8_t* data, std::size_t size) {
  const Catalogue cat = read_named(read_arc, data, size);
  check(cat.format == Format::kArc);
  if (cat.readable) {
    for (const Member& m : cat.members) check(arc_method_name(m.method) != nullptr);
  }
  const std::string listing = cat.readable ? pak_listing(cat) : "";
  check_lines(listing);
  check_streamed(Format::kArc, data, size, false, listing);
  return 0;
}

}  // namespace archivers
