#include "door/menu/exit_call.h"

#include "door/menu/notice.h"
#include "door/terminal/terminal.h"
#include "platform/comm/port.h"
#include "platform/dos/clock.h"
#include "platform/dos/runner.h"

namespace door {
namespace {

constexpr const char* kCompanion = "ARKS.EXE";

void log_line(Call& call, std::string_view text) {
  if (call.log.is_open()) call.log.line(text);
}

void log_trap_numbers(Call& call, const LogAndExit& failure) {
  try {
    log_line(call, trap_number_text(failure.error_number));
    log_line(call, trap_number_text(failure.step_number));
  } catch (const dos::DosError&) {
    // The log itself is failing; the call still ends.
  }
}

// A step of the call's end: run once; a failure the trap would end the
// call for is logged and the end goes on with its next step.
void end_step(Call& call, Step step, const std::function<void()>& work) {
  try {
    call.guard.run(step, work);
  } catch (const LogAndExit& failure) {
    log_trap_numbers(call, failure);
  } catch (const CallEnd&) {
    // Only the port can end the call from here, and its line is gone.
  }
}

}  // namespace

std::string separator_line() { return std::string(77, '\xC4'); }

void exit_call(Call& call, CallEnd end) {
  Terminal& t = call.term;
  if (end.entry == ExitEntry::sending) {
    try {
      call.guard.run(Step::exit_send, [&] { call.port.port_send(end.text); });
    } catch (const CallEnd& lost) {
      end = lost;  // the carrier dropped while the text went out
    } catch (const LogAndExit& failure) {
      log_trap_numbers(call, failure);
    }
  }
  end_step(call, Step::exit_local_text, [&] { t.show_local_line(end.text); });
  end_step(call, Step::exit_log_line,
           [&] { log_line(call, call.clock.time_text().substr(0, 5) + end.text); });
  end_step(call, Step::exit_separator, [&] { log_line(call, separator_line()); });
  clean_up(call);
}

void log_and_exit(Call& call, const LogAndExit& failure) {
  log_trap_numbers(call, failure);
  clean_up(call);
}

void clean_up(Call& call) {
  CallRecord& r = call.record;
  dos::Dos& dos = call.dos;
  end_step(call, Step::delete_scratch, [&] {
    try {
      dos.delete_matching("QX!*.*");
    } catch (const dos::DosError& e) {
      // A work directory removed under the call holds no scratch file; one
      // that turned read-only keeps them for the next call's start-up to
      // remove, and the call ends as any other.
      if (e.number() != dos::kPathNotFound && e.number() != dos::kPermissionDenied) throw;
    }
  });
  end_step(call, Step::return_to_bbs_dir, [&] {
    if (r.bbs_dir.size() >= 2 && r.bbs_dir[1] == ':') dos.change_drive(r.bbs_dir[0]);
    if (r.bbs_dir.size() > 3) dos.change_directory(r.bbs_dir);
  });
  end_step(call, Step::create_notice, [&] { dos.write_file(kNoticeName, ""); });
  if (call.myfile_made) {
    end_step(call, Step::write_notice, [&] { dos.write_file(kNoticeName, notice_text(r)); });
    bool handed_off = false;
    end_step(call, Step::write_handoff, [&] {
      try {
        // It holds the caller's password for the companion: no one else may read it.
        dos.write_file(kHandoffName, handoff_text(r), true);
        handed_off = true;
      } catch (const dos::DosError& e) {
        // A full disk takes no ARKS.DAT (the write leaves nothing behind):
        // the call ends as any other, with no trap numbers after the
        // separator.
        if (e.number() != dos::kDiskFull) throw;
      }
    });
    // Without this call's ARKS.DAT the companion would read nothing, or an
    // earlier call's that a killed door left behind.
    if (handed_off)
      end_step(call, Step::run_companion, [&] {
        call.runner.run(dos::Command{kCompanion, {}, ""});
      });
    end_step(call, Step::delete_handoff, [&] { dos.remove_file(kHandoffName); });
  }
  end_step(call, Step::close_port, [&] {
    // The BBS's next line in the caller's own colours, not the door's last
    // one; a line already gone takes nothing and ends nothing now.
    call.port.disarm_carrier_lost();
    call.term.restore_caller_colours();
    call.port.port_close();
    call.log.close();
  });
}

}  // namespace door
