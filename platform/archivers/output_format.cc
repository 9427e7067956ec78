/*
 * Builds, as CR LF text, the listings, test reports and failure messages of three archive-tool
 * styles, in fixed columns that a reader can cut by position. Each listing goes through
 * write_listing, which drops directories, sorts if asked and drives a ListingWriter: the
 * constructor writes the head, member() a row while adding to the totals, finish() the closing
 * lines, in that order. Text gathers in the caller's string, which an optional Flush drains
 * between rows. Headings, rules and the linef formats share column positions, so a width changed
 * in one has to change in the others.
 */
#include "platform/archivers/output_format.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "platform/archivers/arc_reader.h"
#include "platform/archivers/member_names.h"
#include "platform/archivers/zip_reader.h"
#include "platform/dos/ascii.h"

namespace archivers {

namespace {

constexpr std::string_view kCrLf = "\r\n";

constexpr std::array<std::string_view, 2> kZipBanner = {
    "PKUNZIP  ZIP extract utility  version 1.10 for this host",
    "Lists, tests and extracts ZIP archives of PKZIP 1.x and 2.x."};
constexpr std::string_view kPakBanner = "PAK  ARC/PAK archive utility  version 2.51 for this host";
constexpr std::array<std::string_view, 2> kIceBanner = {
    "ICE  LZH archive utility  version 1.14 for this host",
    "Lists, tests and extracts LZH archives (-lh0- to -lh7-)."};

constexpr std::string_view kZipHeading =
    "  Length Method    Size  Ratio Date      Time    CRC-32 Attr Name";
// Each run of dashes lies inside a column of the ZIP row printed by member(): length in 1-8,
// method from 10, packed size in 18-23, ratio up to 30, date in 32-39, time in 42-46, CRC in
// 48-55, attributes in 57-60, name from 62.
constexpr std::string_view kZipHeaderRule =
    " ------  ------  ------ -----  --------  ----- -------- ---- ------------";
constexpr std::string_view kZipClosingRule =
    " ------          ------  ----                                -----";

constexpr std::string_view kPakHeading =
    "Name            Length Stowage   SF     Size now Date       Time      CRC";
constexpr std::string_view kPakRule =
    "============  ======== ======== ====   ==========   ================  ====";
constexpr std::string_view kPakClosingRule = "        ====  ========          ====  ========";

constexpr std::string_view kIceHeading =
    "  Name          Original    Packed Ratio   Date     Time      Attr  Type   CRC";
constexpr std::string_view kIceRule =
    "--------------  --------  -------- ------  -----------------  -----------------";
constexpr std::string_view kIceClosingRule = "--------------  --------  -------- ------";

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Words {
  Condition condition;
  std::string_view zip, pak, ice;  // ICE words are exactly 8 characters
};
// Rows are looked up by condition, but their order still matters: words() falls back to index 5,
// the not-tested row.
constexpr std::array<Words, 7> kWords = {{
    {Condition::kOk, "OK", "OK!", " Tested "},
    {Condition::kCrcError, "CRC error", "CRC error", " Bad CRC"},
    {Condition::kDamaged, "damaged", "damaged", " Damaged"},
    {Condition::kEncrypted, "encrypted", "encrypted", " Crypted"},
    {Condition::kUnsupported, "unsupported method", "unsupported method", " Unknown"},
    {Condition::kNotTested, "not tested", "not tested", " Untestd"},
    {Condition::kMissing, "can't find", "can't find", " Missing"},
}};

const Words& words(Condition c) {
  for (const Words& w : kWords) {
    if (w.condition == c) return w;
  }
  return kWords[5];
}

void line(std::string& out, std::string_view text) {
  out.append(text);
  out.append(kCrLf);
}

void linef(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void linef(std::string& out, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the length the full text needed, so the clamp cuts a long line at 255
  // characters and turns an error's negative result into no text. CR LF is added after the cut, so
  // even a shortened line ends properly.
  out.append(buffer,
             static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
  out.append(kCrLf);
}

struct Stamp {
  int year, month, day, hour, minute, second;
};
// Unpacks the DOS bit fields: years since 1980, 4 bits of month, 5 of day; then hours, minutes and
// halved seconds. Date 5457 splits into 10, 10 and 17, which is 17 October 1990; time 7621 is
// 03:46:10. Nothing is range-checked, so the month can come out as 0 or 13 to 15.
Stamp stamp(const Member& m) {
  return {1980 + (m.dos_date >> 9), (m.dos_date >> 5) & 15, m.dos_date & 31,
          m.dos_time >> 11,         (m.dos_time >> 5) & 63, (m.dos_time & 31) * 2};
}

// A number right-aligned in `width` columns. One too wide for them is shown
// in thousands, millions, ... ("4294967K", "2500K") so that the columns after
// it never move.
std::string fit(std::uint64_t value, int width) {
  static constexpr std::string_view kUnits = "KMGTPE";
  char text[32];
  int n = std::snprintf(text, sizeof text, "%*" PRIu64, width, value);
  // Each pass drops three digits, without rounding, and gives one column to the unit letter.
  // 123456789012345678 in 8 columns is still too wide as K, M and G, then fits as " 123456T".
  for (std::size_t unit = 0; n > width && unit < kUnits.size(); ++unit) {
    value /= 1000;
    n = std::snprintf(text, sizeof text, "%*" PRIu64 "%c", width - 1, value, kUnits[unit]);
  }
  return text;
}

// An ICE size column: 10 wide, its first column always blank, so that a
// 10-digit size never runs into the name before it or the size after it
// (4000000000 is " 4000000K").
std::string ice_size(std::uint64_t value) { return " " + fit(value, 9); }

// Percent saved, as the ZIP and ARC listings show it.
int saved_percent(std::uint64_t length, std::uint64_t packed) {
  if (length == 0) return 0;
  // Floating point, because packed * 100 could overflow 64 bits and a member that grew gives a
  // negative result.
  const long double saved =
      100.0L - static_cast<long double>(packed) * 100.0L / static_cast<long double>(length);
  // The lower clamp keeps the number to four characters. Adding half away from zero before the
  // cast rounds to nearest: 673 of 2028 saves 66.8, plus 0.5 is 67.3, shown as 67.
  return static_cast<int>(std::clamp(saved, -999.0L, 100.0L) + (saved >= 0 ? 0.5L : -0.5L));
}

// Four attribute characters: archive, hidden, writable/read-only, system.
std::string attribute_text(std::uint8_t a, bool ice) {
  std::string s(4, '-');
  s[0] = (a & 0x20) ? 'a' : '-';
  s[1] = (a & 0x02) ? 'h' : '-';
  // ICE swaps the last two positions: a file with just the archive bit is "a--w" here and "a-w-"
  // in the ZIP listing.
  if (ice) {
    s[2] = (a & 0x04) ? 's' : '-';
    s[3] = (a & 0x01) ? 'r' : 'w';
  } else {
    s[2] = (a & 0x01) ? 'r' : 'w';
    s[3] = (a & 0x04) ? 's' : '-';
  }
  return s;
}

// The pointers lead into cat.members, so the catalogue must stay unchanged while the list is used.
// Archive order is kept.
std::vector<const Member*> shown(const Catalogue& cat) {
  std::vector<const Member*> list;
  list.reserve(cat.members.size());
  for (const Member& m : cat.members) {
    if (!m.is_dir) list.push_back(&m);
  }
  return list;
}

// Hands the text so far on once it is 64 KiB or more.
void flush_now_and_then(std::string& out, const Flush& flush) {
  // An empty Flush means the whole text stays in `out`. A given one has to empty the string, or it
  // would be called again after every further row.
  if (flush && out.size() >= (64u << 10)) flush(out);
}

std::string padded(std::string_view name, std::size_t width) {
  std::string s(name.substr(0, width));
  s.resize(width, ' ');
  return s;
}

}  // namespace

std::string_view zip_banner(int n) { return kZipBanner[n == 2 ? 1 : 0]; }
std::string_view pak_banner() { return kPakBanner; }
std::string_view ice_banner(int n) { return kIceBanner[n == 2 ? 1 : 0]; }

ListingWriter::ListingWriter(Format format, std::string_view archive, std::size_t members,
                             std::string& out, Flush flush)
    : format_(format), out_(out), flush_(std::move(flush)) {
  // Room is reserved just for a listing kept whole, at a rough 80 bytes a row; with a flush the
  // string is drained along the way and needs no such block.
  if (!flush_) out_.reserve(out_.size() + 256 + members * 80);
  switch (format_) {
    case Format::kZip:
      line(out_, kZipBanner[0]);
      line(out_, kZipBanner[1]);
      line(out_, "");
      out_.append("Searching ZIP: ").append(archive).append(kCrLf);
      line(out_, "");
      line(out_, kZipHeading);
      line(out_, kZipHeaderRule);
      break;
    case Format::kArc:
      line(out_, kPakBanner);
      line(out_, kPakHeading);
      line(out_, kPakRule);
      break;
    case Format::kLzh:
      line(out_, kIceBanner[0]);
      line(out_, kIceBanner[1]);
      line(out_, "");
      line(out_, kIceHeading);
      line(out_, kIceRule);
      break;
  }
}

namespace {

// Percent kept, the reverse of saved_percent: 673 of 2028 is 33.2 here and 67 there. An empty
// member reads 100.0, and the cap at 999.9 keeps a grown one inside the six columns of %6.1f.
double ice_ratio(std::uint64_t length, std::uint64_t packed) {
  if (length == 0) return 100.0;
  return std::min(999.9, static_cast<double>(packed) * 100.0 / static_cast<double>(length));
}

}  // namespace

void ListingWriter::member(const Member& m, std::string_view dos_name) {
  const Stamp s = stamp(m);
  const int name_size = static_cast<int>(dos_name.size());
  switch (format_) {
    case Format::kZip:
      linef(out_, "%s %-7s %s%6d%% %02d-%02d-%02d  %02d:%02d %08" PRIx32 " %s %.*s",
            fit(m.length, 8).c_str(), zip_method_name(m), fit(m.packed, 6).c_str(),
            saved_percent(m.length, m.packed), s.month, s.day, s.year % 100, s.hour, s.minute,
            m.crc, attribute_text(m.attributes, false).c_str(), name_size, dos_name.data());
      break;
    case Format::kArc: {
      // Guards the table index, since the date's four month bits can hold 0 or 13 to 15.
      const std::string_view month = (s.month >= 1 && s.month <= 12) ? kMonths[s.month - 1] : "???";
      char date[16];
      std::snprintf(date, sizeof date, "%02d %.3s %02d", s.day, month.data(), s.year % 100);
      // The CRC column has room for 16 bits, so the mask keeps %04 to four digits: 5fa4c7ac prints
      // as c7ac.
      linef(out_, "%-12.*s  %s %-8s %4d%%  %s  %-9s  %02d:%02d:%02d  %04" PRIx32, name_size,
            dos_name.data(), fit(m.length, 8).c_str(), arc_method_name(m.method),
            saved_percent(m.length, m.packed), fit(m.packed, 8).c_str(), date, s.hour, s.minute,
            s.second, m.crc & 0xffff);
      break;
    }
    case Format::kLzh: {
      // Held in a local so that the c_str() passed to linef stays valid; a member without a method
      // id is listed as -lh0-.
      const std::string method = m.method_id.empty() ? std::string("-lh0-") : m.method_id.str();
      linef(out_, "  %-12.*s%s%s%6.1f%%  %02d-%02d-%02d %02d:%02d:%02d  %s  %-5s  %04" PRIx32,
            name_size, dos_name.data(), ice_size(m.length).c_str(), ice_size(m.packed).c_str(),
            ice_ratio(m.length, m.packed), s.month, s.day, s.year % 100, s.hour, s.minute, s.second,
            attribute_text(m.attributes, true).c_str(), method.c_str(), m.crc & 0xffff);
      break;
    }
  }
  ++count_;
  total_length_ += m.length;
  total_packed_ += m.packed;
  // Checked after a complete row, so the text handed on never stops in the middle of a line.
  flush_now_and_then(out_, flush_);
}

// Call once, after the last member. No flush happens here, so the last stretch of text is left in
// `out` for the caller to write.
void ListingWriter::finish() {
  switch (format_) {
    case Format::kZip:
      line(out_, kZipClosingRule);
      linef(out_, "%s         %s%6d%%%37zu", fit(total_length_, 8).c_str(),
            fit(total_packed_, 6).c_str(), saved_percent(total_length_, total_packed_), count_);
      break;
    case Format::kArc:
      line(out_, kPakClosingRule);
      linef(out_, "Total %6zu  %s          %4d%%  %s", count_, fit(total_length_, 8).c_str(),
            saved_percent(total_length_, total_packed_), fit(total_packed_, 8).c_str());
      break;
    case Format::kLzh: {
      line(out_, kIceClosingRule);
      char files[24];
      std::snprintf(files, sizeof files, "%zu %s", count_, count_ == 1 ? "file" : "files");
      linef(out_, "  %-12s%s%s%6.1f%%", files, ice_size(total_length_).c_str(),
            ice_size(total_packed_).c_str(), ice_ratio(total_length_, total_packed_));
      break;
    }
  }
}

namespace {

void write_listing(Format style, const Catalogue& cat, std::string_view archive, bool sorted,
                   std::string& out, const Flush& flush) {
  std::vector<const Member*> list = shown(cat);
  if (sorted) {
    // Sorts pointers, so the catalogue keeps its order; stable, so names the comparison treats as
    // equal stay in archive order.
    std::stable_sort(list.begin(), list.end(), [](const Member* a, const Member* b) {
      return before_ignoring_case(a->dos_name, b->dos_name);
    });
  }
  ListingWriter writer(style, archive, list.size(), out, flush);
  for (const Member* m : list) writer.member(*m, m->dos_name);
  writer.finish();
}

}  // namespace

std::string zip_listing(const Catalogue& cat, std::string_view archive, bool sorted) {
  std::string out;
  zip_listing(cat, archive, sorted, out, nullptr);
  return out;
}

void zip_listing(const Catalogue& cat, std::string_view archive, bool sorted, std::string& out,
                 const Flush& flush) {
  write_listing(Format::kZip, cat, archive, sorted, out, flush);
}

std::string zip_missing(std::string_view archive_argument) {
  std::string out;
  line(out, kZipBanner[0]);
  line(out, kZipBanner[1]);
  line(out, "");
  out.append("PKUNZIP: can't find: ").append(archive_argument).append(kCrLf);
  return out;
}

std::string zip_unreadable(std::string_view archive) {
  std::string out;
  line(out, kZipBanner[0]);
  line(out, kZipBanner[1]);
  line(out, "");
  out.append("Searching ZIP: ").append(archive).append(kCrLf);
  line(out, "");
  out.append("PKUNZIP: ")
      .append(archive)
      .append(" is not a ZIP archive or is damaged")
      .append(kCrLf);
  return out;
}

std::string zip_test(std::string_view archive, const std::vector<TestRow>& rows) {
  std::string out;
  line(out, kZipBanner[0]);
  line(out, kZipBanner[1]);
  line(out, "");
  out.append("Searching ZIP: ").append(archive).append(kCrLf);
  for (const TestRow& r : rows) {
    // 9 + 12 + 2 characters come before the verdict, which therefore starts at column 24.
    out.append("Testing: ").append(padded(r.name, 12)).append("  ");
    line(out, words(r.condition).zip);
  }
  return out;
}

std::string pak_listing(const Catalogue& cat) {
  std::string out;
  pak_listing(cat, out, nullptr);
  return out;
}

void pak_listing(const Catalogue& cat, std::string& out, const Flush& flush) {
  write_listing(Format::kArc, cat, "", false, out, flush);
}

std::string pak_missing(std::string_view archive_argument) {
  std::string out;
  line(out, kPakBanner);
  out.append("Could not open ").append(archive_argument).append(kCrLf);
  return out;
}

std::string pak_unreadable(std::string_view archive) {
  std::string out;
  line(out, kPakBanner);
  out.append("ARCfile corrupted or not an archive: ").append(archive).append(kCrLf);
  return out;
}

std::string pak_test(const std::vector<TestRow>& rows) {
  std::string out;
  line(out, kPakBanner);
  for (const TestRow& r : rows) {
    // The comma splits the row into two fields, the second being the verdict.
    out.append("Checking ").append(padded(r.name, 12)).append(", ");
    line(out, words(r.condition).pak);
  }
  return out;
}

std::string ice_listing(const Catalogue& cat) {
  std::string out;
  ice_listing(cat, out, nullptr);
  return out;
}

void ice_listing(const Catalogue& cat, std::string& out, const Flush& flush) {
  write_listing(Format::kLzh, cat, "", false, out, flush);
}

std::string ice_failure() { return std::string(kCrLf); }

std::string ice_test(const std::vector<TestRow>& rows) {
  std::string out;
  line(out, kIceBanner[0]);
  line(out, kIceBanner[1]);
  for (const TestRow& r : rows) {
    // 12 name characters and an 8-character word make 20 in all, so dropping the last 8 leaves the
    // padded name.
    out.append(padded(r.name, 12));
    line(out, words(r.condition).ice);
  }
  return out;
}

}  // namespace archivers
