#include "door/members/read_member.h"

#include <algorithm>
#include <array>
#include <optional>

#include "door/archive/commands.h"
#include "door/archive/extract_folder.h"
#include "door/call/error_trap.h"
#include "door/members/choose_member.h"
#include "door/members/member_lines.h"
#include "door/terminal/page_fit.h"
#include "door/terminal/terminal.h"
#include "platform/dos/ascii.h"

namespace door {
namespace {

constexpr std::array<std::string_view, 10> kRefusedExtensions{"ARC", "COM", "EXE", "IDX", "ICE",
                                                              "LIB", "OBJ", "OVL", "PAK", "ZIP"};
constexpr std::string_view kRefusedPrefix = "QX!-";

// R's inner steps, after its own 80.
constexpr int kWaitStep = 81;
constexpr int kExtractStep = 82;
constexpr int kRenameStep = 83;
constexpr int kOpenStep = 84;
constexpr int kLogStep = 85;
constexpr int kHeadingStep = 86;
constexpr int kEndStep = 88;  // 87 is the member's lines (Step::member_read)

void show_heading(Terminal& t, std::string_view member) {
  t.print(Colour::yellow, "               FILE BEING DISPLAY \xcd\xcd\xcd\x10 ");
  t.print(Colour::blink, member, LineEnd::yes);
}

// The rest of a line of the member after its first piece `piece` (which
// `ends` the line or not), in pieces as it is read, in cyan; gives the
// line's length.
std::size_t show_line_of(Terminal& t, MemberLines& lines, std::string_view piece, bool ends,
                         std::string& masked) {
  std::size_t length = 0;
  for (bool first = true;; first = false) {
    mask_unreadable(piece, masked);
    length += piece.size();
    const LineEnd end = ends ? LineEnd::yes : LineEnd::no;
    if (first) {
      t.print(Colour::cyan, masked, end);
    } else {
      t.show_text(masked, end);
    }
    if (ends) return length;
    ends = lines.next_piece(piece);
  }
}

// The member's lines, a page at a time under the heading: 21 rows of text
// a page, a line that is wider than the caller's screen counting the rows it
// takes there, so that the page's top stays on the screen (a line that
// would not fit goes to the next page; one longer than a page starts one).
// An empty or missing file is a DosError like any failure to read it.
void show_pages(Call& call, dos::InputFile file, std::string_view member) {
  Terminal& t = call.term;
  MemberLines lines(std::move(file));
  if (lines.at_end())
    throw dos::DosError(dos::kInputPastEnd, "Input past end: " + std::string(kReadFile));
  const comm::WindowSize window = t.caller_window();
  const int columns = caller_columns(window);
  // The heading and the page's text rows.
  const PageFit fit = fit_page(1 + kPageRows, window.rows);
  const int page_rows = std::max(fit.lines - 1, 1);
  std::string masked;
  int used = 0;  // text rows of this page so far
  for (;;) {
    std::string_view piece;
    const bool ends = lines.next_piece(piece);
    const int rows = ends ? rows_taken(piece.size(), columns) : page_rows + 1;
    if (used > 0 && used + rows > page_rows) {
      const Key answer = fit.blank_before_prompt ? t.more_prompt() : t.more_prompt_no_new_line();
      t.erase_field();
      if (answer == "N") return;
      show_heading(t, member);
      used = 0;
    }
    used += rows_taken(show_line_of(t, lines, piece, ends, masked), columns);
    if (lines.at_end()) return;
  }
}

// A member the work folder failed: the caller is told, the log says why,
// nothing of it is shown.
void tell_not_extracted(Call& call, const std::string& member, const std::string& problem) {
  const std::string text = member + std::string(kNotExtractedHere);
  call.term.print(Colour::red, text, LineEnd::yes);
  call.guard.run(command_step(kLogStep), [&] { call.log.line("      " + text + ": " + problem); });
}

// Extracts and shows one readable member.
void show_member(Call& call, ExtractFolder& folder, const std::string& member) {
  Terminal& t = call.term;
  StepGuard& guard = call.guard;
  std::string problem;
  guard.run(command_step(kExtractStep), [&] {
    problem =
        folder.extract_or_folder_problem(extract_for_reading_command(call.record, member), member);
  });
  if (!problem.empty()) {
    tell_not_extracted(call, member, problem);
    return;
  }
  guard.run(command_step(kRenameStep), [&] { folder.rename_to(member, kReadFile); });
  // A member that was not extracted leaves no file to open: the trap skips
  // the open (53), and reading the file that is not open fails (52).
  dos::InputFile file;
  guard.run(command_step(kOpenStep),
            [&] { file = call.dos.open_for_reading(folder.file(kReadFile)); });
  guard.run(command_step(kLogStep),
            [&] { call.log.line("      " + member + std::string(kWasRead)); });
  guard.run(command_step(kHeadingStep), [&] {
    t.show_text(kFormFeed);
    show_heading(t, member);
  });
  // Any failure while the lines are read is the damaged-member report.
  try {
    show_pages(call, std::move(file), member);
  } catch (const dos::DosError& e) {
    if (error_trap(step_place(Step::member_read), e.number()) != TrapAction::damaged_member) throw;
    t.print(Colour::red, member + std::string(kDamaged), LineEnd::yes);
  }
}

}  // namespace

bool readable_member(std::string_view name) {
  if (name.size() < 4) return true;
  if (name[name.size() - 4] == '.') {
    const std::string extension = dos::ascii_upper(name.substr(name.size() - 3));
    for (std::string_view refused : kRefusedExtensions)
      if (extension == refused) return false;
  }
  return name.substr(0, kRefusedPrefix.size()) != kRefusedPrefix;
}

void read_member(Call& call) {
  Terminal& t = call.term;
  std::optional<ExtractFolder> folder;  // made at the first member extracted
  MemberChoice choice = choose_member(call, GridEntry::read);
  while (!choice.back_to_menu()) {
    const std::string& member = choice.chosen_member;
    call.guard.run(command_step(kWaitStep), [&] { t.show_line(kPleaseWait); });
    if (!readable_member(member)) {
      t.print(Colour::red, member + std::string(kNotReadable), LineEnd::yes);
    } else {
      const std::string problem = make_extract_folder(folder, call.dos, call.runner);
      if (problem.empty()) {
        show_member(call, *folder, member);
      } else {
        tell_not_extracted(call, member, problem);
      }
    }
    call.guard.run(command_step(kEndStep), [&] { t.press_return_no_new_line(); });
    choice = choose_member(call, GridEntry::list);
  }
}

}  // namespace door
