#pragma once
// The state of one call, passed by reference to every step of the door:
// the call record, the member table and the per-call flags, with the parts
// the door works through. Each part is reached one way: the caller's
// screen and the local screen through `term` (terminal.h), the port (its
// opening and closing, and the exit text sent bare) and the clock here.
// This folder sits below every command folder, so any of them can take a
// Call& without including the menu.

#include <string>
#include <vector>

#include "door/call/call_record.h"
#include "door/call/call_steps.h"
#include "door/call/member_table.h"
#include "platform/dos/dos.h"

namespace comm {
class Port;
}
namespace dos {
class Clock;
class ProgramRunner;
}  // namespace dos

namespace door {

class Terminal;

struct Call {
  Call(CallRecord& record, Terminal& term, dos::Dos& dos, dos::ProgramRunner& runner,
       dos::Clock& clock, comm::Port& port, StepGuard& guard)
      : record(record),
        term(term),
        dos(dos),
        runner(runner),
        clock(clock),
        port(port),
        guard(guard) {}

  CallRecord& record;
  Terminal& term;
  dos::Dos& dos;
  dos::ProgramRunner& runner;
  dos::Clock& clock;
  comm::Port& port;
  StepGuard& guard;

  dos::AppendLog log;  // ARKSCOPE.LOG, open from start-up to the end of the call
  MemberTable members;
  // One entry per member-table entry, set once that member went into the
  // personal archive from the current archive.
  std::vector<bool> transferred_flags;
  bool myfile_made = false;  // set once a member was put into the personal archive
  // The integrity test (T) of the current archive: test_done once its first
  // summary was shown (later T commands show the kept QX!-III again without
  // running the archiver or logging), test_failed once a row showed an
  // error (T never clears it). Both are cleared when the caller picks
  // another archive.
  bool test_done = false;
  bool test_failed = false;
  bool has_console = false;  // a sysop terminal mirrors the local screen
  // Set once the call has ended and the door's exit and clean-up run: their
  // programs are no longer stopped for a hang-up (watched_runner.h).
  bool ending = false;
};

}  // namespace door
