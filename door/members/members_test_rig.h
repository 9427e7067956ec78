#pragma once
// Test support for the member screens: a call as a menu command finds it
// (CommandCall: drive C with C:\BBS and C:\WORK, the log open, the door in
// the work directory, the fake runner), colour off, with the member table
// filled and keys typed one wait at a time.

#include <memory>
#include <string>

#include "door/terminal/call_fakes.h"

namespace door::testing {

struct MembersRig : CommandCall {
  double next_key_at;

  // Colour off, so that tests read the texts as sent; the personal archive
  // typed as a listing leaves it.
  MembersRig() {
    ft.call.myfile_path += "ZIP";
    ft.call.colour_mode = on_off(false);
    ft.term.set_colours_off();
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
