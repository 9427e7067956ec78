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

// A call as a menu command finds it: drive C with C:\BBS (the log open in
// it) and C:\WORK (the current directory, where the scratch files go), the
// demo's values in the call record, the archive C:\FILES\ + `archive_name`,
// the personal archive on and not yet typed by a listing.
struct CommandCall : FakeCall {
  explicit CommandCall(const std::string& archive_name = "DEMO.ZIP") {
    tmp.mkdir("BBS");
    tmp.mkdir("WORK");
    CallRecord& r = ft.call;
    r.sysop_name = "JANE SYSOP";
    r.sysop_first_name = "JANE";
    r.bbs_phone = "555-1234";
    r.bbs_dir = "C:\\BBS";
    r.work_path = "C:\\WORK";
    r.archive_path = "C:\\FILES\\" + archive_name;
    r.archive_name = archive_name;
    r.myfile_path = "C:\\BBS\\MYF\\MYFILE01.";
    r.myfile_area = "M";
    r.node_number = 1;
    r.com_port = 1;
    r.colour_mode = on_off(true);
    r.files_left = 20;
    call->log = dos::AppendLog(tmp / "BBS/ARKSCOPE.LOG");
    dos->change_directory("C:\\WORK");
  }

  // The caller types `bytes` at the first key wait `after` seconds from now.
  void keys(double after, const std::string& bytes) {
    ft.caller_types_at(ft.clock.now + after, bytes);
  }
  void write_work_file(const std::string& name, const std::string& bytes) {
    tmp.write("WORK/" + name, bytes);
  }
};

// How often `part` stands in `text` (overlapping ones too).
inline std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace door
