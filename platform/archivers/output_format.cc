/*
 * Builds, as CR LF text, the listings, test reports and failure messages of the ZIP, PAK and ICE
 * personalities. Listings go through one path: directories are dropped, the rest is sorted if
 * asked, and a ListingWriter has the format's style append head, member lines and totals to the
 * caller's string. That string may be emptied by a flush between members, so the running totals
 * live in the writer. Test reports skip the styles and take each verdict's wording from one shared
 * table.
 */
#include "platform/archivers/output_format.h"

#include <algorithm>
#include <array>

#include "platform/archivers/banners.h"
#include "platform/archivers/formats.h"
#include "platform/archivers/listing_styles.h"
#include "platform/archivers/member_names.h"

namespace archivers {

namespace {

constexpr std::string_view kCrLf = "\r\n";

struct Words {
  Condition condition;
  std::string_view zip, pak, ice;  // ICE words are exactly 8 characters
};
constexpr std::array<Words, 7> kWords = {{
    {Condition::kOk, "OK", "OK!", " Tested "},
    {Condition::kCrcError, "CRC error", "CRC error", " Bad CRC"},
    {Condition::kDamaged, "damaged", "damaged", " Damaged"},
    {Condition::kEncrypted, "encrypted", "encrypted", " Crypted"},
    {Condition::kUnsupported, "unsupported method", "unsupported method", " Unknown"},
    {Condition::kNotTested, "not tested", "not tested", " Untestd"},
    {Condition::kMissing, "can't find", "can't find", " Missing"},
}};

// A condition with no row of its own falls back to index 5, the "not tested" row, so that row must
// keep its place if the table is reordered.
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

// The pointers lead into `cat.members`, so the catalogue must outlive the list and its vector must
// not be changed meanwhile.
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
  if (flush && out.size() >= (64u << 10)) flush(out);
}

// Cuts as well as pads, so the result is exactly `width` bytes: at 12, "MAPDEF" gains six spaces.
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
    : style_(format_row(format).listing), out_(out), flush_(std::move(flush)) {
  // Tests the member because the parameter has been moved from. Two members reserve 416 bytes
  // beyond the text already in `out`.
  if (!flush_) out_.reserve(out_.size() + 256 + members * 80);
  style_->head(archive, out_);
}

void ListingWriter::member(const Member& m, std::string_view dos_name) {
  style_->line(m, dos_name, out_);
  ++count_;
  total_length_ += m.length;
  total_packed_ += m.packed;
  // Checked only after a whole line is in, so a flush never splits a member's line.
  flush_now_and_then(out_, flush_);
}

// Does not flush: the totals and any text since the last flush stay in `out` for the caller to
// write.
void ListingWriter::finish() { style_->totals(count_, total_length_, total_packed_, out_); }

namespace {

void write_listing(Format style, const Catalogue& cat, std::string_view archive, bool sorted,
                   std::string& out, const Flush& flush) {
  std::vector<const Member*> list = shown(cat);
  if (sorted) {
    // Sorts pointers, leaving the catalogue in archive order; names that compare equal keep that
    // order too.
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
  // The nullptr becomes an empty Flush, which tests false, so the whole listing gathers in `out`.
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

// Five lines come before the "PKUNZIP:" line, making it the sixth.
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
    // 9 characters, 12 of name and 2 spaces put the verdict at column 24.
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
  // The style is fixed here, whatever `cat.format` says.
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
    // No separator is added, as the ICE words bring their own leading space; each row is 12 + 8 =
    // 20 characters.
    out.append(padded(r.name, 12));
    line(out, words(r.condition).ice);
  }
  return out;
}

}  // namespace archivers
