#include "door/filebase/area_listing.h"

#include "platform/dos/ascii.h"
#include "platform/dos/wipe.h"
#include "shared/day_count.h"

namespace door {

namespace {

constexpr std::string_view kDisplayAscii =
    " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789,./\\;'[]-=!@#$%^&*()_+{}:<>?|";
constexpr unsigned char kDisplayBlockFirst = 176;
constexpr unsigned char kDisplayBlockLast = 223;
constexpr unsigned char kDisplayExtras[] = {250, 254};

std::string fit(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string left_pad(std::size_t length, std::size_t width) {
  // The comparison comes first because the subtraction is unsigned and would wrap: "1000" in a
  // width of 3 gets no blanks, "5" gets two.
  return std::string(length < width ? width - length : 0, ' ');
}

std::string make_display_set() {
  std::string set(kDisplayAscii);
  for (unsigned c = kDisplayBlockFirst; c <= kDisplayBlockLast; ++c) set += static_cast<char>(c);
  for (unsigned char c : kDisplayExtras) set += static_cast<char>(c);
  return set;
}

}  // namespace

std::optional<FoundRecord> AreaWalk::next() {
  std::optional<FoundRecord> found;
  while (auto raw = reader_.next()) {
    if (raw->bytes[filespec::kArea.offset] == letter_) {
      found.emplace();
      found->number = raw->number;
      decode_filespec_record(raw->bytes, found->record);
      // The listing shows no password: the record keeps none.
      dos::wipe_text(found->record.password);
      return found;
    }
  }
  return found;
}

// The text fields are as an uploader typed them: a control byte in them
// (ESC, CR, LF, or the 8-bit 155 that is ESC [ to some terminals) would
// reach every caller's terminal raw, so each is "_".
AreaEntry area_entry(const FilespecRecord& r) {
  AreaEntry e;
  e.name = dos::terminal_controls_shown_as(fit(r.name, kEntryNameWidth));
  e.size = std::to_string(r.size);
  e.size_pad = left_pad(e.size.size(), kEntrySizeWidth);
  e.date = shared::day_to_date(r.date);
  e.description1 = dos::terminal_controls_shown_as(r.description1);
  e.downloads = std::to_string(r.downloads);
  e.downloads_pad = left_pad(e.downloads.size(), kEntryDownloadsWidth);
  e.uploader = dos::terminal_controls_shown_as(fit(r.uploader, kEntryUploaderWidth));
  e.description2 = dos::terminal_controls_shown_as(r.description2);
  return e;
}

const std::string& display_set() {
  static const std::string set = make_display_set();
  return set;
}

bool is_display_char(char c) { return display_set().find(c) != std::string::npos; }

}  // namespace door
