#pragma once
// Test support for the member screens: one call over the fake terminal
// (scripted caller, fake clock), drive C in a temporary directory with
// C:\BBS and C:\WORK, the log open, the door in the work directory and a
// runner that plays the archiver.

#include <memory>
#include <string>

#include "door/terminal/call_fakes.h"

namespace door::testing {

struct MembersRig : FakeCall {
  double next_key_at;

  MembersRig() {
    tmp.mkdir("BBS");
    tmp.mkdir("WORK");
    CallRecord& r = ft.call;
    r.sysop_name = "JANE SYSOP";
    r.sysop_first_name = "JANE";
    r.bbs_dir = "C:\\BBS";
    r.work_path = "C:\\WORK";
    r.archive_path = "C:\\FILES\\DEMO.ZIP";
    r.archive_name = "DEMO.ZIP";
    r.myfile_path = "C:\\BBS\\MYF\\MYFILE01.ZIP";
    r.node_number = 1;
    r.colour_mode = 0;
    ft.term.set_colours_off();
    call->log = dos::AppendLog(tmp / "BBS/ARKSCOPE.LOG");
    dos->change_directory("C:\\WORK");
    next_key_at = ft.clock.now;
  }

  // Fills the member table with `entries` and the closing rule line after
  // them, as a listing leaves it.
  void members(const std::vector<std::string>& entries) {
    MemberTable& t = call->members;
    for (std::size_t i = 0; i < entries.size(); ++i) t.entries[i + 1] = entries[i];
    t.entries[entries.size() + 1] = " ------     ";
    t.member_count = static_cast<int>(entries.size()) + 1;
  }
  // n members named F0001 ... (ZIP entries, 12 characters).
  void numbered_members(int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) {
      std::string name = "F" + std::string(4 - std::to_string(i).size(), '0') + std::to_string(i);
      name.resize(12, ' ');
      names.push_back(name);
    }
    members(names);
  }

  // The caller types each key of `keys` one at a time, each in a key wait
  // of its own (a key wait drops what was typed ahead of it).
  void type(const std::string& keys) {
    for (char c : keys) {
      next_key_at += 1;
      ft.caller_types_at(next_key_at, std::string(1, c));
    }
  }
};

using door::count_of;

}  // namespace door::testing
