#include "door/filebase/choose_archive.h"

#include <algorithm>
#include <optional>

#include "door/archive/commands.h"
#include "door/archive/listing.h"
#include "door/filebase/archive_lookup.h"
#include "door/filebase/area_screen.h"
#include "door/terminal/terminal.h"
#include "platform/dos/wipe.h"

namespace door {
namespace {

// V's inner steps, after its own 110 (117 to 119 are the area list's).
constexpr int kPromptStep = 111;
constexpr int kSearchStep = 112;
constexpr int kSaveListingStep = 113;
constexpr int kListStep = 114;
constexpr int kRollBackStep = 115;
constexpr int kLogStep = 116;

// Overwrites a secret (dos::wipe_text) when the scope ends, however it
// ends: a hang-up during the password entry ends the call by an exception.
class WipedAtEnd {
 public:
  explicit WipedAtEnd(std::string& secret) : secret_(secret) {}
  ~WipedAtEnd() { dos::wipe_text(secret_); }
  WipedAtEnd(const WipedAtEnd&) = delete;
  WipedAtEnd& operator=(const WipedAtEnd&) = delete;

 private:
  std::string& secret_;
};

void show_prompt(Terminal& t) {
  t.new_line();
  t.print_pieces({
      {Colour::yellow, "Enter "},
      {Colour::white, "FILENAME"},
      {Colour::yellow, " to view, ["},
      {Colour::white, "L"},
      {Colour::yellow, "]ist file areas, ["},
      {Colour::white, "M"},
      {Colour::yellow, "]ain menu \xcd\xcd\xcd\x10 "},
  });
}

// A refusal: red on the line as it stands, ended, and logged.
void refuse_text(Call& call, const std::string& text) {
  call.term.print(Colour::red, text, LineEnd::yes);
  call.guard.run(command_step(kLogStep), [&] { call.log.line("      " + text); });
}
void refuse(Call& call, Refusal refusal, std::string_view name) {
  refuse_text(call, refusal_text(refusal, name));
}

// Keys of `entry` typed into `into` until Enter (true) or until the text
// reaches `limit` characters (false; that last character is not echoed).
// Keys are upper-cased by the key wait and kept only when in `allowed`;
// back-space (8, or the 127 of today's terminals) rubs out the last
// character. Each kept character is echoed as itself, or as `mask` when one
// is given. Each key's own texts are overwritten once used, and a
// rubbed-out character too, so that a password leaves no copy.
bool read_entry(EntryKeys& entry, Terminal& t, std::string& into, std::string_view allowed,
                std::size_t limit, char mask = '\0') {
  for (;;) {
    Key key = entry.next();
    const WipedAtEnd key_text(key.text);
    if (key == "\r") return true;
    if (key == "\b" || key == "\x7f") {
      if (!into.empty()) {
        into.back() = '\0';
        into.pop_back();
        t.erase_back();
      }
      continue;
    }
    std::string kept = Terminal::filter_chars(key.text, allowed, "");
    const WipedAtEnd kept_text(kept);
    if (kept.empty()) continue;
    into += kept;
    if (into.size() >= limit) return false;
    t.show_text(mask != '\0' ? std::string(kept.size(), mask) : kept);
  }
}

// The password of a protected file, read masked; true when it matches.
// The typed text is overwritten once compared, or when the call ends in the
// middle of it.
bool password_accepted(Call& call, std::string_view stored) {
  Terminal& t = call.term;
  t.erase_back(kSearchingErase);
  t.print(Colour::yellow, kPasswordProtected, LineEnd::yes);
  t.print(Colour::yellow, kPasswordPrompt);
  std::string typed;
  typed.reserve(kMaxTypedPassword + 8);  // never moved while typed, so no copy is left behind
  const WipedAtEnd wiped(typed);
  EntryKeys entry(t);
  read_entry(entry, t, typed, kPasswordKeys, kMaxTypedPassword, kPasswordMask);
  return password_matches(stored, typed);
}

void remove_if_there(dos::Dos& dos, std::string_view name) {
  if (dos.exists(name)) dos.remove_file(name);
}

// Makes `name` in area `area` the current archive. A listing that fails
// puts back the previous archive whole (its name, path, member table and
// listing file) and refuses; true after a switch.
bool switch_to(Call& call, const std::string& name, char area) {
  CallRecord& r = call.record;
  dos::Dos& dos = call.dos;
  const auto index = static_cast<std::size_t>(area - 'A');
  const std::string old_name = r.archive_name;
  const std::string old_path = r.archive_path;
  const MemberTable old_members = call.members;
  bool saved = false;
  call.guard.run(command_step(kSaveListingStep), [&] {
    remove_if_there(dos, kSavedListingFile);
    if (dos.exists(kListingFile)) dos.rename_file(kListingFile, kSavedListingFile);
    saved = true;
  });
  ListingResult result = ListingResult::kNotAvailable;
  if (saved && index < r.area_paths.size()) {
    r.archive_name = name;
    r.archive_path = r.area_paths[index] + name;
    call.guard.run(command_step(kListStep), [&] {
      try {
        result = parse_listing(r, call.members, dos, call.runner);
      } catch (const dos::DosError&) {
        result = ListingResult::kNotAvailable;  // no listing came: not on-line
      }
    });
  }
  if (result != ListingResult::kListed) {
    r.archive_name = old_name;
    r.archive_path = old_path;
    call.members = old_members;
    call.guard.run(command_step(kRollBackStep), [&] {
      if (!saved) return;
      remove_if_there(dos, kListingFile);
      if (dos.exists(kSavedListingFile)) dos.rename_file(kSavedListingFile, kListingFile);
    });
    refuse(call, Refusal::not_online, name);
    return false;
  }
  if (r.myfile_state != MyfileState::closed_for_call) {
    if ((r.personal_on && name == myfile_name(r)) || call.members.member_count - 1 == 1) {
      r.myfile_state = MyfileState::closed_for_archive;
    } else {
      r.myfile_state = MyfileState::open;
      call.transferred_flags.assign(static_cast<std::size_t>(call.members.member_count) + 1, false);
    }
  }
  call.guard.run(command_step(kLogStep), [&] {
    std::string bbs_dir = r.bbs_dir.substr(0, r.bbs_dir.find_last_not_of(' ') + 1);
    dos.append_file(bbs_dir + "\\ACTIVITY.LOG", std::string(kActivityLine) + name + "\r\n");
  });
  call.guard.run(command_step(kLogStep),
                 [&] { call.log.line("      *****  Viewed " + name + " *****"); });
  r.archive_added = 0;
  call.test_done = false;
  call.test_failed = false;
  call.term.draw_status_line();
  return true;
}

// Search, tests and switch for a valid name; true after a switch.
bool look_up(Call& call, const std::string& name) {
  Terminal& t = call.term;
  CallRecord& r = call.record;
  t.new_line();
  t.print(Colour::blink, kSearching);
  t.print(Colour::yellow, "");
  // Decoded in place and never moved, so that the stored password has one
  // copy, overwritten as soon as it has been compared (or the call ends).
  FoundRecord found;
  std::optional<WipedAtEnd> wiped(std::in_place, found.record.password);
  bool searched = false;
  bool have = false;
  call.guard.run(command_step(kSearchStep), [&] {
    try {
      have = find_archive_record(call.dos, r.filespec_dir, name, found);
      searched = true;
    } catch (const dos::DosError&) {
    }
  });
  if (!searched) {
    refuse_text(call, std::string(kFileBaseMissing));
    return false;
  }
  if (!have) {
    refuse(call, Refusal::not_found, name);
    return false;
  }
  const std::string own = myfile_name(r);
  const AccessVerdict verdict =
      access_verdict(found.record, name, r.allowed_areas,
                     r.personal_on ? std::optional<std::string_view>(own) : std::nullopt);
  const bool passed = verdict.kind == AccessVerdict::Kind::accept ||
                      (verdict.kind == AccessVerdict::Kind::ask_password &&
                       password_accepted(call, found.record.password));
  wiped.reset();
  if (!passed) {
    refuse(call,
           verdict.kind == AccessVerdict::Kind::refuse ? verdict.refusal : Refusal::wrong_password,
           name);
    return false;
  }
  return switch_to(call, name, found.record.area);
}

}  // namespace

void choose_archive(Call& call) {
  Terminal& t = call.term;
  for (;;) {
    std::string name;
    call.guard.run(command_step(kPromptStep), [&] { show_prompt(t); });
    NameStep step = NameStep::keep_typing;
    EntryKeys entry(t);  // an empty Enter goes on with the same entry
    while (step == NameStep::keep_typing) {
      if (!read_entry(entry, t, name, kNameKeys, kMaxTypedName + 1)) {
        step = NameStep::invalid;
        break;
      }
      step = evaluate_name(name, call.record.archive_name);
    }
    switch (step) {
      case NameStep::list_areas:
        list_file_areas(call);
        break;
      case NameStep::main_menu:
        return;
      case NameStep::same_archive:
        t.new_line();
        refuse(call, Refusal::same_archive, name);
        break;
      case NameStep::invalid:
        refuse(call, Refusal::invalid_name, name);
        break;
      case NameStep::search:
        if (look_up(call, name)) return;
        break;
      case NameStep::keep_typing:
        break;
    }
  }
}

}  // namespace door
