#pragma once
// Test support: a call over fakes (call_fakes.h) with the sysop keys hooked,
// the status line drawn (the caller window), the carrier watch armed, colour
// off and ARKSCOPE.LOG open in C:\BBS; the sysop's keys as a terminal
// delivers them.

#include <string>

#include "door/sysop/hot_keys.h"
#include "door/terminal/call_fakes.h"

namespace door::testing {

inline constexpr console::KeyEvent kHome = console::extended_key(71, 128);
inline constexpr console::KeyEvent kF6 = console::extended_key(64);
inline constexpr console::KeyEvent kF7 = console::extended_key(65);
inline constexpr console::KeyEvent kF10 = console::extended_key(68);
inline constexpr console::KeyEvent kUp = console::extended_key(72, 128);
inline constexpr console::KeyEvent kDown = console::extended_key(80, 128);
inline constexpr console::KeyEvent kAltD = console::extended_key(32, 8);
inline constexpr console::KeyEvent kSysopEscape{27, 1, 0};

struct SysopRig : FakeCall {
  SysopRig() {
    tmp.mkdir("BBS");
    CallRecord& r = ft.call;
    r.sysop_name = "JANE SYSOP";
    r.sysop_first_name = "JANE";
    r.archive_name = "DEMO.ZIP";
    r.personal_on = false;
    r.com_port = 1;
    call->log = dos::AppendLog(tmp / "BBS/ARKSCOPE.LOG");
    ft.term.arm_carrier_watch();
    ft.term.set_colours_off();
    hook_sysop_keys(*call);
    ft.term.draw_status_line();
  }

  // Home: the sysop window, with the sysop keys live.
  void sysop_window() {
    ft.keyboard.push(kHome);
    ft.term.service_keyboard();
  }
  // The sysop presses `key` (or types `text`) once the clock is `after`
  // seconds on from now.
  void sysop_at(double after, console::KeyEvent key) {
    ft.sysop_presses_at(ft.clock.now + after, key);
  }
  void sysop_types_at(double after, const std::string& text) {
    for (char c : text) sysop_at(after, console::char_key(static_cast<std::uint8_t>(c)));
  }
  void caller_at(double after, const std::string& bytes) {
    ft.caller_types_at(ft.clock.now + after, bytes);
  }
  // A row of the local screen, trailing blanks removed.
  std::string local_row(int row) const {
    std::string text = ft.screen.row_text(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
};

}  // namespace door::testing
