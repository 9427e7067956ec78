// Fuzz entries for the three test-output parsers: fuzz/libfuzzer_main.cc
// makes each a libFuzzer target (fuzz_test_zip, fuzz_test_pak,
// fuzz_test_ice), and the test command's tests run them on their corpora
// (fuzz/corpus/NAME/). The first byte is the listing's data start (8 for a
// ZIP listing of the stand-in, 6 for ICE; PAK has none); the rest is the test
// output (QX!-III). Each aborts on a broken invariant.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "door/test/test_rows.h"

namespace door {

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

int parse_family(ArchiveFamily family, const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int data_start = data[0];
  const std::string_view output(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto rows = test_rows(family, output, data_start);
  check(test_skip(family, data_start) >= 0);
  if (!rows) return 0;
  // PAK and ICE give no table rather than an empty one.
  if (family != ArchiveFamily::kZip) check(!rows->empty());
  check(rows->size() <= output.size());  // every row takes a byte at least
  const std::string_view lead = family == ArchiveFamily::kIce ? "Testing   " : "";
  const std::size_t width = family == ArchiveFamily::kIce ? 25 : 24;
  for (const TestRow& row : *rows) {
    check(row.text.size() <= width);
    check(row.text.find('\r') == std::string::npos);
    check(row.text.starts_with(lead));
    if (family == ArchiveFamily::kZip) check(row.text.starts_with("Testing:"));
    if (family != ArchiveFamily::kIce) check(row.text.ends_with("   "));
  }
  return 0;
}

}  // namespace

int fuzz_test_zip(const std::uint8_t* data, std::size_t size) {
  return parse_family(ArchiveFamily::kZip, data, size);
}

int fuzz_test_pak(const std::uint8_t* data, std::size_t size) {
  return parse_family(ArchiveFamily::kPak, data, size);
}

int fuzz_test_ice(const std::uint8_t* data, std::size_t size) {
  return parse_family(ArchiveFamily::kIce, data, size);
}

}  // namespace door
