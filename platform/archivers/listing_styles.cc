/*
 * Formats members as text in three listing styles. Each style is a set of three functions, bound
 * together in the constants at the end, that append finished lines to the caller's string and keep
 * no state between calls. The caller therefore has to call them in order, head, then a line for
 * each member, then totals, and has to bring the count and sums itself. The helpers for dates,
 * sizes, percentages and attributes are shared where the styles agree.
 */
#include "platform/archivers/listing_styles.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "platform/archivers/arc_reader.h"
#include "platform/archivers/banners.h"
#include "platform/archivers/zip_reader.h"

namespace archivers {

namespace {

constexpr std::string_view kCrLf = "\r\n";

constexpr std::string_view kZipHeading =
    "  Length Method    Size  Ratio Date      Time    CRC-32 Attr Name";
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

void line(std::string& out, std::string_view text) {
  out.append(text);
  out.append(kCrLf);
}

// The attribute makes the compiler check the arguments against the format. It stands on a
// declaration of its own because GCC does not accept it in that place on a definition.
void linef(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void linef(std::string& out, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  // The return value is the length the whole text would have had, or negative on an error. The
  // clamp below turns that into what the buffer really holds: at most 255 characters, or none, and
  // the line end follows either way.
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  out.append(buffer,
             static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
  out.append(kCrLf);
}

struct Stamp {
  int year, month, day, hour, minute, second;
};
// Unpacks the DOS bit fields: years since 1980, month and day in the date, and hour, minute and
// two-second steps in the time. Date 0x5A6F with time 0x6DAF gives 2025-03-15 13:45:30. Nothing is
// range-checked, so a zero date gives month 0 and day 0, and a month can be as high as 15.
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
  // Each turn cuts off three digits without rounding and spends one column on the unit. 123456789
  // in 6 columns becomes "123456K", still 7 wide, and then "  123M".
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
  const long double saved =
      100.0L - static_cast<long double>(packed) * 100.0L / static_cast<long double>(length);
  // Adding a half away from zero makes the truncating cast round to the nearest: 3 bytes packed to
  // 1 save 66.67, shown as 67. The clamp comes first, so a member that grew a lot shows -999 at
  // worst, which still fits the four columns of the PAK style.
  return static_cast<int>(std::clamp(saved, -999.0L, 100.0L) + (saved >= 0 ? 0.5L : -0.5L));
}

// Four attribute characters: archive, hidden, writable/read-only, system.
std::string attribute_text(std::uint8_t a, bool ice) {
  std::string s(4, '-');
  s[0] = (a & 0x20) ? 'a' : '-';
  s[1] = (a & 0x02) ? 'h' : '-';
  // The two orders differ only in the last two places: 0x21, archive and read-only, is "a--r" for
  // ICE and "a-r-" otherwise.
  if (ice) {
    s[2] = (a & 0x04) ? 's' : '-';
    s[3] = (a & 0x01) ? 'r' : 'w';
  } else {
    s[2] = (a & 0x01) ? 'r' : 'w';
    s[3] = (a & 0x04) ? 's' : '-';
  }
  return s;
}

// The packed size as a percentage of the original, the reverse of saved_percent: 1000 bytes packed
// to 400 give 40.0 here and 60 there. An empty member counts as 100.0, which also avoids dividing
// by zero.
double ice_ratio(std::uint64_t length, std::uint64_t packed) {
  if (length == 0) return 100.0;
  return std::min(999.9, static_cast<double>(packed) * 100.0 / static_cast<double>(length));
}

void zip_head(std::string_view archive, std::string& out) {
  line(out, kZipBanner[0]);
  line(out, kZipBanner[1]);
  line(out, "");
  // Appended directly, so that a long archive name is not cut to the size of linef's buffer.
  out.append("Searching ZIP: ").append(archive).append(kCrLf);
  line(out, "");
  line(out, kZipHeading);
  line(out, kZipHeaderRule);
}

void zip_line(const Member& m, std::string_view dos_name, std::string& out) {
  const Stamp s = stamp(m);
  // The name goes last, where its length moves no other column, and is printed with an explicit
  // length because a string_view need not end in a NUL.
  linef(out, "%s %-7s %s%6d%% %02d-%02d-%02d  %02d:%02d %08" PRIx32 " %s %.*s",
        fit(m.length, 8).c_str(), zip_method_name(m), fit(m.packed, 6).c_str(),
        saved_percent(m.length, m.packed), s.month, s.day, s.year % 100, s.hour, s.minute, m.crc,
        attribute_text(m.attributes, false).c_str(), static_cast<int>(dos_name.size()),
        dos_name.data());
}

void zip_totals(std::size_t count, std::uint64_t length, std::uint64_t packed, std::string& out) {
  line(out, kZipClosingRule);
  // The percentage is worked out from the sums, not averaged over members: 1000 bytes packed to
  // 100 and 9000 left at 9000 give 9%, not 45%.
  linef(out, "%s         %s%6d%%%37zu", fit(length, 8).c_str(), fit(packed, 6).c_str(),
        saved_percent(length, packed), count);
}

// The unnamed parameter is there to fit ListingStyle's head; this heading does not show the
// archive's name.
void pak_head(std::string_view, std::string& out) {
  line(out, kPakBanner);
  line(out, kPakHeading);
  line(out, kPakRule);
}

void pak_line(const Member& m, std::string_view dos_name, std::string& out) {
  const Stamp s = stamp(m);
  // The month field can hold 0 to 15, so the check keeps the index inside the table of twelve.
  const std::string_view month = (s.month >= 1 && s.month <= 12) ? kMonths[s.month - 1] : "???";
  char date[16];
  std::snprintf(date, sizeof date, "%02d %.3s %02d", s.day, month.data(), s.year % 100);
  linef(out, "%-12.*s  %s %-8s %4d%%  %s  %-9s  %02d:%02d:%02d  %04" PRIx32,
        static_cast<int>(dos_name.size()), dos_name.data(), fit(m.length, 8).c_str(),
        arc_method_name(m.method), saved_percent(m.length, m.packed), fit(m.packed, 8).c_str(),
        date, s.hour, s.minute, s.second, m.crc & 0xffff);
}

void pak_totals(std::size_t count, std::uint64_t length, std::uint64_t packed, std::string& out) {
  line(out, kPakClosingRule);
  // "Total " and the six-column count together take the twelve columns of a name, so the sums fall
  // under the members' figures.
  linef(out, "Total %6zu  %s          %4d%%  %s", count, fit(length, 8).c_str(),
        saved_percent(length, packed), fit(packed, 8).c_str());
}

void ice_head(std::string_view, std::string& out) {
  line(out, kIceBanner[0]);
  line(out, kIceBanner[1]);
  line(out, "");
  line(out, kIceHeading);
  line(out, kIceRule);
}

void ice_line(const Member& m, std::string_view dos_name, std::string& out) {
  const Stamp s = stamp(m);
  // A member without a method id is shown as "-lh0-". The local string keeps the text alive for
  // the c_str() passed below.
  const std::string method = m.method_id.empty() ? std::string("-lh0-") : m.method_id.str();
  linef(out, "  %-12.*s%s%s%6.1f%%  %02d-%02d-%02d %02d:%02d:%02d  %s  %-5s  %04" PRIx32,
        static_cast<int>(dos_name.size()), dos_name.data(), ice_size(m.length).c_str(),
        ice_size(m.packed).c_str(), ice_ratio(m.length, m.packed), s.month, s.day, s.year % 100,
        s.hour, s.minute, s.second, attribute_text(m.attributes, true).c_str(), method.c_str(),
        m.crc & 0xffff);
}

void ice_totals(std::size_t count, std::uint64_t length, std::uint64_t packed, std::string& out) {
  line(out, kIceClosingRule);
  char files[24];
  std::snprintf(files, sizeof files, "%zu %s", count, count == 1 ? "file" : "files");
  // The count is padded like a name, which keeps the sums in their columns up to "999999 files",
  // exactly twelve characters.
  linef(out, "  %-12s%s%s%6.1f%%", files, ice_size(length).c_str(), ice_size(packed).c_str(),
        ice_ratio(length, packed));
}

}  // namespace

// The functions are matched to head, line and totals by position. The extern declarations in the
// header give these constants external linkage, which a const at namespace scope would not have by
// itself.
const ListingStyle kZipListing = {zip_head, zip_line, zip_totals};
const ListingStyle kPakListing = {pak_head, pak_line, pak_totals};
const ListingStyle kIceListing = {ice_head, ice_line, ice_totals};

}  // namespace archivers
