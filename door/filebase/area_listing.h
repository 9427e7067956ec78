#pragma once
// The file-area listing's rules (L at the V prompt), as pure pieces the
// listing screen uses: which records of FILESPEC.DAT belong to an area, the
// texts of an entry's fields, the page counter, and the set of characters
// an area text may show. The screen owns the colours, the prompts and the
// keys; nothing here prints.
//
// The screen's walk:
//   AreaWalk walk(file, letter);            // FILESPEC.DAT opened read-only, shared
//   PageCounter page(area_text_lines);
//   while (auto found = walk.next()) {
//     show area_entry(found->record) on three lines;
//     if (page.entry_shown()) { pause; on "N" stop; else header again, page.new_page(); }
//   }

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "door/filebase/archive_lookup.h"
#include "shared/filespec_reader.h"
#include "shared/filespec_record.h"

namespace door {

// The records of one area in file order, from record 2 on: those whose
// file-area byte is `area_letter`; records of other areas are passed over
// without being decoded. Memory stays the same whatever the file's size.
class AreaWalk {
 public:
  AreaWalk(ByteSource& filespec, char area_letter) : reader_(filespec), letter_(area_letter) {}
  // The next record of the area, decoded but for its password (empty, its
  // copy overwritten: the listing never shows it); nothing at the end of
  // the file.
  std::optional<FoundRecord> next();

 private:
  FilespecReader reader_;
  char letter_;
};

// The texts of an entry's two lines, field by field, in the order shown:
//   line 1: name + size_pad (yellow), size + "   " (green), date (cyan),
//           " | " (red), description1 (yellow)
//   line 2: "DL =" + downloads_pad + downloads + "   " (cyan),
//           "Up by: " + uploader (white), " | " (red), description2 (yellow)
// and an empty third line. The description lines start in column 40.
struct AreaEntry {
  std::string name;           // cut or padded with blanks to 12, control bytes as "_"
                              // (dos::is_terminal_control: below 32, 127, the 8-bit introducers)
  std::string size_pad;       // blanks that right-align the size in 11
  std::string size;           // decimal, no leading blank
  std::string date;           // mm-dd-yyyy
  std::string description1;   // as stored, control bytes as "_"
  std::string downloads_pad;  // blanks that right-align the count in 3 (none from 3 digits)
  std::string downloads;      // decimal
  std::string uploader;       // cut or padded with blanks to 19, control bytes as "_"
  std::string description2;   // as stored, control bytes as "_"
};
AreaEntry area_entry(const FilespecRecord& record);

inline constexpr std::size_t kEntryNameWidth = 12;
inline constexpr std::size_t kEntrySizeWidth = 11;
inline constexpr std::size_t kEntryDownloadsWidth = 3;
inline constexpr std::size_t kEntryUploaderWidth = 19;

// The listing's line counter: the first page starts at 2 plus the area
// text's lines, each entry adds 3, and a pause comes once the counter has
// reached 21; every later page starts at 0 (7 entries a page).
class PageCounter {
 public:
  static constexpr int kFirst = 2;
  static constexpr int kEntryLines = 3;
  static constexpr int kPauseAt = 21;

  explicit PageCounter(int area_text_lines) : lines_(kFirst + area_text_lines) {}
  // Counts one entry shown; true when the listing pauses now.
  bool entry_shown() {
    lines_ += kEntryLines;
    return lines_ >= kPauseAt;
  }
  // After a pause that goes on: the header again, a fresh page.
  void new_page() { lines_ = 0; }
  int lines() const { return lines_; }

 private:
  int lines_;
};

// The characters an area text may show; every other character of its
// lines is shown as a blank: the blank, letters, digits,
// ",./\;'[]-=!@#$%^&*()_+{}:<>?|" and the code-page characters 176 to 223,
// 250 and 254 (every printable ASCII character but '"', '`' and '~').
bool is_display_char(char c);
// The display set as one text, for the terminal's character filter.
const std::string& display_set();

}  // namespace door
