#include "door/test/test_command.h"

#include <string>

#include "door/archive/commands.h"
#include "door/archive/scratch_check.h"
#include "door/archive/family.h"
#include "door/terminal/terminal.h"
#include "door/test/test_rows.h"

namespace door {
namespace {

constexpr int kFirstRow = 3;   // the page line counter under the heading
constexpr int kPageFull = 23;  // 20 rows a page

void show_heading(Terminal& t) {
  t.print(Colour::blue, "TESTING   FILENAME       CONDITION", LineEnd::yes);
  t.print(Colour::yellow,
          std::string(7, '\xc4') + "  " + std::string(8, '\xc4') + std::string(6, ' ') +
              std::string(9, '\xc4'),
          LineEnd::yes);
}

void show_row(Call& call, const TestRow& row) {
  Terminal& t = call.term;
  t.print(Colour::yellow, row.text);
  if (row.pass) {
    t.print(Colour::green, "  PASS", LineEnd::yes);
  } else {
    t.print(Colour::red, "  ERROR DETECTED !!!", LineEnd::yes);
    call.test_failed = true;
  }
}

// The heading and the rows, 20 a page; "N" at the page prompt ends the table.
void show_rows(Call& call, const std::vector<TestRow>& rows) {
  Terminal& t = call.term;
  show_heading(t);
  int line = kFirstRow;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    show_row(call, rows[i]);
    if (i + 1 == rows.size() || ++line < kPageFull) continue;
    const Key answer = t.more_prompt();
    t.erase_field();
    if (answer == "N") return;
    line = kFirstRow;
    show_heading(t);
  }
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
  const std::string output =
      call.dos.exists(test_file) ? call.dos.read_file(test_file) : std::string();
  // An output that is missing, empty or cut off inside a line may be a work
  // folder that takes no more: then it is no test, and the log says why.
  std::string problem;
  if (!call.test_done && !output.ends_with("\r\n")) problem = scratch_folder_problem(call.dos);
  t.show_text(kFormFeed, LineEnd::yes);
  if (!call.test_done) call.log.line("      Test " + name + " integrity");
  t.new_line();

  const auto rows = problem.empty()
                        ? test_rows(operation_family(name), output, call.members.data_start)
                        : std::nullopt;
  if (!rows) {
    const std::string untested = " " + name + " could not be tested";
    t.print(Colour::red, untested, LineEnd::yes);
    if (!call.test_done)
      call.log.line("      " + untested.substr(1) + (problem.empty() ? "" : ": " + problem));
    t.press_return();
    return;
  }
  show_rows(call, *rows);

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
