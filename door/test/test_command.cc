#include "door/test/test_command.h"

#include <algorithm>
#include <optional>
#include <string>

#include "door/archive/commands.h"
#include "door/archive/family.h"
#include "door/archive/scratch_check.h"
#include "door/terminal/page_fit.h"
#include "door/terminal/terminal.h"
#include "door/test/test_rows.h"
#include "platform/dos/file_lines.h"
#include "platform/dos/text_reader.h"

namespace door {
namespace {

constexpr int kFirstRow = 3;   // the page line counter under the heading
constexpr int kPageFull = 23;  // 20 rows a page
// The longest line or field of QX!-III kept: more than a member name can
// hold in any of the families' headers, so that every row reads as it
// would whole.
constexpr std::size_t kLongestRow = 128 * 1024;

void show_heading(Terminal& t) {
  t.print(Colour::blue, "TESTING   FILENAME       CONDITION", LineEnd::yes);
  t.print(Colour::yellow,
          std::string(7, '\xc4') + "  " + std::string(8, '\xc4') + std::string(6, ' ') +
              std::string(9, '\xc4'),
          LineEnd::yes);
}

void show_row(Terminal& t, const TestRow& row) {
  t.print(Colour::yellow, row.text);
  if (row.pass) {
    t.print(Colour::green, "  PASS", LineEnd::yes);
  } else {
    t.print(Colour::red, "  ERROR DETECTED !!!", LineEnd::yes);
  }
}

// The table of a test output: the heading and the rows as they are read,
// 20 a page; "N" at the page prompt ends what is shown. Every row of the
// output counts towards test_failed, shown or not: the rows after an "N"
// are read to the end unseen, so the summary and its log line are the
// verdict on the whole archive, the same whether the caller paged through
// the table or not. False, with nothing shown, when the output holds no
// table.
template <class Text>
bool show_table(Call& call, Text& in) {
  Terminal& t = call.term;
  TestRowReader reader(operation_family(call.record.archive_name), in);
  if (!reader.open(call.members.data_start)) return false;
  show_heading(t);
  // The heading and the rows of a page, fitted to the caller's screen when
  // the terminal told a smaller one.
  const PageFit fit = fit_page(2 + kPageFull - kFirstRow, t.caller_window().rows);
  const int page_full = kFirstRow + std::max(fit.lines - 2, 1);
  int line = kFirstRow;
  bool showing = true;
  for (std::optional<TestRow> row = reader.next(); row;) {
    if (!row->pass) call.test_failed = true;
    if (showing) show_row(t, *row);
    std::optional<TestRow> following = reader.next();
    if (showing && following && ++line >= page_full) {
      const Key answer = fit.blank_before_prompt ? t.more_prompt() : t.more_prompt_no_new_line();
      t.erase_field();
      showing = answer != "N";
      line = kFirstRow;
      if (showing) show_heading(t);
    }
    row = std::move(following);
  }
  return true;
}

}  // namespace

void test_archive(Call& call) {
  Terminal& t = call.term;
  const std::string& name = call.record.archive_name;
  const std::string test_file(kTestFile);
  t.show_text("T");
  if (!call.test_done) {
    t.show_text(kFormFeed);
    t.print(Colour::white, "Analyzing " + name + "........please wait !");
    if (call.dos.exists(test_file)) call.dos.remove_file(test_file);
    call.runner.run(test_command(call.record));
  }
  // QX!-III is read a row at a time; a missing one reads as empty.
  std::optional<dos::FileLines> output;
  if (call.dos.exists(test_file)) output.emplace(call.dos, test_file, kLongestRow);
  // An output that is missing, empty or cut off inside a line may be a work
  // folder that takes no more: then it is no test, and the log says why.
  std::string problem;
  if (!call.test_done && !(output && output->ends_with("\r\n")))
    problem = scratch_folder_problem(call.dos);
  t.show_text(kFormFeed, LineEnd::yes);
  if (!call.test_done) call.log.line("      Test " + name + " integrity");
  t.new_line();

  dos::TextReader nothing("");
  const bool shown =
      problem.empty() && (output ? show_table(call, *output) : show_table(call, nothing));
  if (!shown) {
    const std::string untested = " " + name + " could not be tested";
    t.print(Colour::red, untested, LineEnd::yes);
    if (!call.test_done)
      call.log.line("      " + untested.substr(1) + (problem.empty() ? "" : ": " + problem));
    t.press_return();
    return;
  }

  t.new_line();
  const std::string summary =
      call.test_failed ? name + " has error.  " + call.record.sysop_first_name + " was notified"
                       : name + " is error free";
  t.print(call.test_failed ? Colour::red : Colour::green, summary, LineEnd::yes);
  if (!call.test_done) call.log.line("      " + summary);
  call.test_done = true;
  t.press_return();
}

}  // namespace door
