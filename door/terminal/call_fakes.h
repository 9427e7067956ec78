#pragma once
// A whole Call over fakes, for tests of every part of the door above the
// terminal: the fake terminal (terminal_fakes.h), drive C in a temporary
// directory, a runner that records the commands it is given, and the error
// trap with the terminal's carrier loss as its resume point. Rigs of the
// command folders and of the menu build on it.

#include <memory>
#include <string>

#include "door/call/call.h"
#include "door/call/trap_guard.h"
#include "door/terminal/terminal_fakes.h"
#include "platform/dos/fake_runner.h"
#include "platform/dos/temp_dir_for_test.h"

namespace door {

struct FakeCall {
  dos::testing::TempDir tmp;
  FakeTerminal ft;
  std::unique_ptr<dos::Dos> dos;
  dos::FakeRunner runner;
  TrapGuard guard;
  std::unique_ptr<Call> call;

  FakeCall() {
    dos::DriveMap drives;
    drives.set('C', tmp.path());
    dos = std::make_unique<dos::Dos>(drives);
    call = std::make_unique<Call>(ft.call, ft.term, *dos, runner, ft.clock, ft.port, guard);
    guard.on_carrier_lost([this] { ft.term.carrier_lost(); });
  }

  // What the caller has received.
  const std::string& sent() const { return ft.sent(); }
  // ARKSCOPE.LOG in C:\BBS.
  std::string log() const { return tmp.read("BBS/ARKSCOPE.LOG"); }
};

// How often `part` stands in `text` (overlapping ones too).
inline std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace door
