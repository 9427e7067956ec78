// The format table: every format has its one row, and every row the parts
// that the stand-in, the test and the extraction call without asking.

#include "platform/archivers/formats.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace archivers {
namespace {

TEST(FormatRows, EveryFormatHasOneRowWithEveryPartThatIsCalled) {
  std::set<Format> formats;
  for (const FormatRow& row : format_rows()) {
    EXPECT_TRUE(formats.insert(row.format).second) << "two rows for one format";
    // Comparing addresses shows that the lookup returns the table's own row; falling back to the
    // first row would fail here for the others.
    EXPECT_EQ(&format_row(row.format), &row);
    EXPECT_FALSE(row.personalities.empty());
    EXPECT_NE(row.read, nullptr);
    EXPECT_NE(row.list_walk, nullptr);
    EXPECT_NE(row.repack, nullptr);
    EXPECT_NE(row.is_stored, nullptr);
    EXPECT_NE(row.crc, nullptr);
    EXPECT_NE(row.read_verdicts, nullptr);
    EXPECT_NE(row.listing, nullptr);
    EXPECT_NE(row.test_text, nullptr);
    EXPECT_NE(row.missing, nullptr);
    EXPECT_NE(row.unreadable, nullptr);
    EXPECT_NE(row.add, nullptr);
    // tool_argv stops at the first empty word, so an empty one here would put the copy's path in
    // the program's place.
    EXPECT_FALSE(row.test_command.before[0].empty());
    EXPECT_FALSE(row.extract_command.before[0].empty());
    // A format written by our own writer closes its archive too.
    EXPECT_EQ(row.stored_member == nullptr, row.closing.empty());
  }
  // The loop sees only rows that exist, so this catches a missing one; a new format must be added
  // to this set.
  EXPECT_EQ(formats, (std::set<Format>{Format::kZip, Format::kArc, Format::kLzh}));
}

TEST(FormatRows, ProgramNamesAndTheirSwitchesAreUnique) {
  // Shared by all rows, so a name may not recur even under another format.
  std::set<std::string_view> names;
  for (const FormatRow& row : format_rows()) {
    for (const Personality& p : row.personalities) {
      EXPECT_TRUE(names.insert(p.name).second) << p.name;
      EXPECT_FALSE(p.switches.empty()) << p.name;
      EXPECT_FALSE(p.usage.empty()) << p.name;
      EXPECT_FALSE(p.frame.empty()) << p.name;
      // Fresh for each program, since different programs may share a word: pkunzip and pkzip both
      // have "-v".
      std::set<std::string_view> words;
      for (const Switch& s : p.switches) {
        EXPECT_TRUE(words.insert(s.word).second) << p.name << " " << s.word;
        EXPECT_EQ(std::string(s.word).find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                  std::string::npos)
            << "switches are matched in lower case: " << s.word;
      }
    }
  }
}

TEST(FormatRows, ToolCommandsTakeTheCopyBetweenTheirWords) {
  // Five of the six `before` slots are filled; the empty sixth ends the copying, then the path and
  // "1" follow.
  const ToolCommand unar = {{"unar", "-nr", "-i", "-o", "-"}, "1"};
  EXPECT_EQ(tool_argv(unar, "/dev/fd/3"),
            (std::vector<std::string>{"unar", "-nr", "-i", "-o", "-", "/dev/fd/3", "1"}));
  // With `after` left empty, the path must come last, with no empty argument behind it.
  const ToolCommand test = {{"lsar", "-t"}};
  EXPECT_EQ(tool_argv(test, "/dev/fd/3"), (std::vector<std::string>{"lsar", "-t", "/dev/fd/3"}));
}

}  // namespace
}  // namespace archivers
