#pragma once
// The rows of an archiver's test output (QX!-III), one per member, as the
// integrity test shows them: the text in yellow and whether it passed,
// read one at a time.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/archive/family.h"

namespace door {

struct TestRow {
  std::string text;  // the yellow part of the row
  bool pass;         // "  PASS", else "  ERROR DETECTED !!!"
};

// Reads the test output of a family (the operation family of the archive's
// name) a row at a time, from a `Text` that reads lines and fields as
// dos::TextReader does: a TextReader over bytes in memory, or a
// dos::FileLines over QX!-III, so that an output of any size is read with
// bounded memory. The banner lines are skipped first: data_start - 4 lines
// for ZIP and ICE (none when that is below 1), one line for PAK. Then:
//   ZIP  each line that begins with "Testing:" is a row: its first 21
//        characters and 3 blanks; it passed when its characters 24 and 25
//        are "OK". Other lines are no rows.
//   PAK  two comma-separated fields a row (a line without a comma is one
//        field): the first's first 21 characters and 3 blanks; passed when
//        the second ends with "OK!".
//   ICE  one field a row: the first 25 characters of "Testing   " + the
//        field without its last 8 characters + 13 blanks; passed when the
//        field ends with "Tested " (its trailing blank included).
// Every row is read, to the end of the output, whatever the personal
// archive's setting: a table cut after its first row would call an archive
// error free whose later members are damaged.
//
// There is no table at all when the output does not hold the skipped
// lines, or, for PAK and ICE, holds no row after them: the archiver has not
// told anything. A PAK output that ends after a row's first field gives
// that row as an error (the report was cut short), and so does an ICE field
// too short to hold a condition. A ZIP output with no "Testing:" line gives
// an empty table.
template <class Text>
class TestRowReader {
 public:
  TestRowReader(ArchiveFamily family, Text& in) : family_(family), in_(in) {}

  // Skips the banner and looks for the first row: false when the output
  // holds no table (above).
  bool open(int data_start);
  // The next row of the table; nothing once the output has ended.
  std::optional<TestRow> next();

 private:
  std::optional<TestRow> read_row();

  ArchiveFamily family_;
  Text& in_;
  std::string first_, second_;
  std::optional<TestRow> pending_;  // the row open() found
};

// Every row of an output in memory; nothing when it holds no table.
std::optional<std::vector<TestRow>> test_rows(ArchiveFamily family, std::string_view output,
                                              int data_start);

// How many banner lines come before the rows (see TestRowReader).
int test_skip(ArchiveFamily family, int data_start);

}  // namespace door
