#pragma once
// The text the stand-ins print: the listings (in the styles of
// listing_styles.h), the three test formats and the failure outputs, line
// by line as docs/archivers.md gives them. Every line ends in CR LF. Pure
// functions over a catalogue whose DOS names are assigned.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archivers/catalogue.h"

namespace archivers {

// What a test found for one member (or for the archive as a whole).
enum class Condition { kOk, kCrcError, kDamaged, kEncrypted, kUnsupported, kNotTested, kMissing };

struct TestRow {
  std::string name;  // DOS name, at most 12 characters
  Condition condition = Condition::kNotTested;
};

// Takes the text written so far and empties `out` (writes it out).
using Flush = std::function<void(std::string&)>;

struct ListingStyle;

// A listing written a member at a time, in the style of the format's row
// (see formats.h, listing_styles.h): the head at construction, then one
// line per shown member in the order shown, then the totals. Appended to
// `out`, with `flush` (when given) called every 64 KiB or so; without one,
// room is made for `members` lines at once.
class ListingWriter {
 public:
  // `archive`: the archive's name as the ZIP banner shows it.
  ListingWriter(Format format, std::string_view archive, std::size_t members, std::string& out,
                Flush flush);
  // A member's line, under `dos_name`.
  void member(const Member& m, std::string_view dos_name);
  // The closing rule and the totals.
  void finish();

 private:
  const ListingStyle* style_;
  std::string& out_;
  Flush flush_;
  std::size_t count_ = 0;
  std::uint64_t total_length_ = 0, total_packed_ = 0;
};

// `archive` is the archive's name as the banner shows it. The listings come
// whole, or appended to `out` with `flush` (when given) called every 64 KiB
// or so, so that a listing of many members is never held whole.
std::string zip_listing(const Catalogue& cat, std::string_view archive, bool sorted);
void zip_listing(const Catalogue& cat, std::string_view archive, bool sorted, std::string& out,
                 const Flush& flush);
std::string zip_missing(std::string_view archive_argument);
std::string zip_unreadable(std::string_view archive);
std::string zip_test(std::string_view archive, const std::vector<TestRow>& rows);

std::string pak_listing(const Catalogue& cat);
void pak_listing(const Catalogue& cat, std::string& out, const Flush& flush);
std::string pak_missing(std::string_view archive_argument);
std::string pak_unreadable(std::string_view archive);
std::string pak_test(const std::vector<TestRow>& rows);

std::string ice_listing(const Catalogue& cat);
void ice_listing(const Catalogue& cat, std::string& out, const Flush& flush);
// A missing or unreadable LZH archive: exactly CR LF.
std::string ice_failure();
std::string ice_test(const std::vector<TestRow>& rows);

// The banner lines each personality prints first (no line ends).
std::string_view zip_banner(int line);  // lines 1 and 2
std::string_view pak_banner();
std::string_view ice_banner(int line);  // lines 1 and 2

}  // namespace archivers
