#include "door/personal/personal_archive.h"

#include <optional>

#include "door/archive/commands.h"
#include "door/archive/extract_folder.h"
#include "door/archive/scratch_check.h"
#include "door/members/choose_member.h"
#include "door/terminal/terminal.h"

namespace door {
namespace {

// C's inner steps, after its own 90.
constexpr int kRefusalStep = 91;
constexpr int kExtractStep = 92;
constexpr int kAddStep = 93;
constexpr int kLogStep = 94;
constexpr int kRenameStep = 95;
constexpr int kCountStep = 96;
constexpr int kClosedStep = 97;
constexpr int kQuestionStep = 98;

constexpr std::string_view kMyfilePrefix = "MYFILE";

std::string rule(char left, char right) {
  return "  " + std::string(1, left) + std::string(67, '\xcd') + right;
}

// P on the refusal screen: the personal archive's name once trailing
// blanks are gone from myfile_path.
std::string trimmed_myfile_name(const CallRecord& r) {
  CallRecord copy;
  copy.myfile_path = r.myfile_path.substr(0, r.myfile_path.find_last_not_of(' ') + 1);
  return myfile_name(copy);
}

// The member's entry of transferred_flags; an entry past them is clear.
bool transferred(const Call& call, int number) {
  const auto at = static_cast<std::size_t>(number);
  return at < call.transferred_flags.size() && call.transferred_flags[at];
}

// Sets the member's entry, the flags grown to cover it.
void mark_transferred(Call& call, int number) {
  const auto at = static_cast<std::size_t>(number);
  if (call.transferred_flags.size() <= at) call.transferred_flags.resize(at + 1);
  call.transferred_flags[at] = true;
}

// The half rule: the option closes for this archive once half its members,
// rounded down, went in.
bool half_taken(const Call& call) {
  return call.record.archive_added >= call.members.members() / 2;
}

void show_refusal_screen(Call& call) {
  Terminal& t = call.term;
  t.show_text(kFormFeed, LineEnd::yes);
  t.print_pieces(refusal_screen_pieces(call.record));
  t.press_return();
}

enum class Transfer { done, failed };

// Why the personal archive's folder took no new archive, when it is full or
// read-only ("" otherwise: the add failed for another reason). An archiver
// that ended with dos::kExitNoRoom had no room there, whatever room a probe
// would find by now; any other failure is probed.
std::string personal_folder_problem(dos::Dos& dos, std::string_view myfile_path, int status) {
  const std::string path(myfile_path.substr(0, myfile_path.find_last_not_of(' ') + 1));
  const std::size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return "";
  constexpr const char* kLabel = "the personal archives' folder";
  if (status == dos::kExitNoRoom) return folder_full(path.substr(0, slash), kLabel);
  return folder_problem(dos, path.substr(0, slash), kLabel);
}

// One member extracted into the call's folder and added to the personal
// archive (steps 92 to 96). Nothing is counted or flagged unless the member
// was extracted and the personal archive took it; a failure is told in red
// and logged.
Transfer transfer(Call& call, std::optional<ExtractFolder>& folder, const std::string& member,
                  int number, std::string& out_text) {
  Terminal& t = call.term;
  CallRecord& r = call.record;
  StepGuard& guard = call.guard;
  const std::string p = myfile_name(r);
  bool extracted = false;
  std::string problem;  // the folder's, when a full or read-only one failed the transfer
  guard.run(command_step(kExtractStep), [&] {
    t.new_line();
    t.print(Colour::white, std::string(kExtracting) + member);
    problem = make_extract_folder(folder, call.dos, call.runner);
    if (problem.empty())
      problem = folder->extract_or_folder_problem(extract_for_transfer_command(r, member), member);
    extracted = problem.empty() && call.dos.exists(folder->file(member));
  });
  t.print(Colour::white, std::string(kTransferingTo) + p, LineEnd::yes);
  bool added = false;
  int status = 0;
  if (extracted) {
    guard.run(command_step(kAddStep), [&] {
      status = folder->run(add_to_personal_command(r, member));
      added = status == 0 && call.dos.exists(r.myfile_path);
    });
  }
  if (extracted && !added) problem = personal_folder_problem(call.dos, r.myfile_path, status);
  if (!added) {
    const std::string text = std::string(kTransferFailed) + member +
                             (extracted ? std::string(kNotAdded) + p : std::string(kNotExtracted));
    t.print(Colour::red, text, LineEnd::yes);
    guard.run(command_step(kLogStep),
              [&] { call.log.line("      " + text + (problem.empty() ? "" : ": " + problem)); });
    out_text.clear();
    return Transfer::failed;
  }
  mark_transferred(call, number);
  call.myfile_made = true;
  guard.run(command_step(kLogStep),
            [&] { call.log.line("      " + member + std::string(kIsAddedTo) + p); });
  guard.run(command_step(kRenameStep), [&] { folder->rename_to(member, kTransferFile); });
  out_text = kTransferDone;
  ++r.myfile_added;
  ++r.archive_added;
  guard.run(command_step(kCountStep), [&] { t.draw_status_line(); });
  return Transfer::done;
}

}  // namespace

Pieces refusal_screen_pieces(const CallRecord& call) {
  const std::string& a = call.archive_name;
  const std::string p = trimmed_myfile_name(call);
  const Piece empty{Colour::keep, "", LineEnd::yes};
  Pieces out = {
      {Colour::yellow, rule('\xc9', '\xbb'), LineEnd::yes},
      {Colour::yellow, "  \xba "},
      {Colour::red, "This option is temporary disable due to one or more reasons below"},
      {Colour::yellow, " \xba", LineEnd::yes},
      {Colour::yellow, rule('\xc8', '\xbc'), LineEnd::yes},
      empty,
  };
  if (a.starts_with(kMyfilePrefix)) {
    out.push_back({Colour::cyan, " *  If you are viewing " + a, LineEnd::yes});
    out.push_back(empty);
  }
  const Pieces rest = {
      {Colour::cyan, " *  You wont be able to download " + p, LineEnd::yes},
      empty,
      {Colour::blue, "       - You have exceeded your total number of download.", LineEnd::yes},
      {Colour::blue, "       - You do not have access to the file area where " + p, LineEnd::yes},
      {Colour::blue, "         is located.", LineEnd::yes},
      empty,
      {Colour::cyan, " *  You have reached the maximum number of files that can be transfer in",
       LineEnd::yes},
      {Colour::cyan, "    " + p + ".  You have to download " + p + " before this option",
       LineEnd::yes},
      {Colour::cyan, "    can be enable.", LineEnd::yes},
      empty,
      {Colour::cyan, " *  There is only one file in " + a + ".  It is faster to download",
       LineEnd::yes},
      {Colour::cyan, "    " + a + " than to transfer it to " + p + ".", LineEnd::yes},
      empty,
      {Colour::cyan, " *  You can not transfer all the files in " + a + " to " + p + ".",
       LineEnd::yes},
      {Colour::cyan, "    It is faster to download " + a + " than to transfer it to", LineEnd::yes},
      {Colour::cyan, "    " + p, LineEnd::yes},
  };
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

void make_personal_archive(Call& call) {
  Terminal& t = call.term;
  CallRecord& r = call.record;
  if (r.myfile_state != MyfileState::open) {
    call.guard.run(command_step(kRefusalStep), [&] { show_refusal_screen(call); });
    return;
  }
  // The call's own folder for the members it extracts, made at the first
  // transfer; it goes, with what is left in it, when the menu returns.
  std::optional<ExtractFolder> folder;
  MemberChoice choice = choose_member(call, GridEntry::transfer);
  while (!choice.back_to_menu()) {
    std::string out_text;
    if (transferred(call, choice.chosen_number)) {
      t.new_line();
      out_text = call.members.entries[static_cast<std::size_t>(choice.chosen_number)] +
                 std::string(kAlreadyTransfered);
    } else if (transfer(call, folder, choice.chosen_member, choice.chosen_number, out_text) ==
                   Transfer::done &&
               r.myfile_added >= r.files_left) {
      r.myfile_state = MyfileState::closed_for_call;
      call.guard.run(command_step(kClosedStep), [&] { t.press_return(); });
      return;
    }
    if (half_taken(call)) {
      r.myfile_state = MyfileState::closed_for_archive;
      call.guard.run(command_step(kClosedStep), [&] { t.press_return(); });
      return;
    }
    Key answer;
    call.guard.run(command_step(kQuestionStep), [&] {
      t.print(Colour::green, out_text + std::string(kAddAnother));
      answer = t.wait_key();
    });
    if (answer == "N") return;
    choice = choose_member(call, GridEntry::list);
  }
}

}  // namespace door
