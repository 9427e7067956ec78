#include "door/start/startup.h"

#include "door/start/call_signals.h"
#include "door/start/host_files.h"
#include "door/start/leftovers.h"
#include "door/start/startup_rules.h"
#include "door/terminal/terminal.h"
#include "platform/comm/port.h"
#include "platform/dos/ascii.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "shared/arkscope_cfg.h"

namespace door {

void run_startup(const std::vector<std::string>& args, Call& the_call) {
  CallRecord& call = the_call.record;
  dos::Dos& dos = the_call.dos;
  Terminal& term = the_call.term;
  StepGuard& guard = the_call.guard;
  comm::Port& port = the_call.port;
  dos::Clock& clock = the_call.clock;
  dos::AppendLog& log = the_call.log;

  call.myfile_added = 0;
  call.archive_added = 0;
  call.myfile_state = MyfileState::open;

  guard.run(Step::command_tail, [&] { call.archive_path = command_tail(args); });

  guard.run(Step::read_config, [&] {
    const auto cfg = shared::load_arkscope_cfg(dos);
    if (!cfg.ok()) throw StartupFailure{cfg.error};
    call.bbs_phone = dos::controls_shown_as(cfg.value.bbs_phone);  // shown in the banner
    call.bbs_dir = cfg.value.bbs_dir;
    call.work_path = cfg.value.work_path;
    apply_myfile_line(cfg.value.myfile_path, call);
    call.myfile_area = cfg.value.myfile_area;
  });

  // A door that was killed left its notice behind: emptied before anything
  // else, it cannot reach this call's caller, whatever happens to this door.
  // A notice that cannot be written now is the clean-up's to report.
  try {
    if (!notice_path(call).empty()) dos.write_file(notice_path(call), "");
  } catch (const dos::DosError&) {
  }
  // So is a hand-off it left, with its caller's password.
  remove_dead_handoff(dos, call);

  // A log that cannot be opened or written leaves the error trap nowhere to
  // report: the call ends as one that cannot start, said locally.
  guard.run(Step::open_log, [&] {
    try {
      log = dos::AppendLog(dos.resolve(kLogName));
    } catch (const dos::DosError& e) {
      throw StartupFailure{std::string(kLogName) + ": cannot be opened for appending (" + e.what() +
                           ")"};
    }
  });

  guard.run(Step::read_host_files, [&] {
    const HostFilesResult host = read_host_files(dos, clock, call);
    if (!host.ok()) throw StartupFailure{host.error};
    // time_end is known: from here on output meets the time limit too.
    term.check_time_on_output(true);
  });

  guard.run(Step::open_port, [&] {
    // A caller's line that cannot be opened leaves nobody to talk to: the
    // call ends before it begins, as with a missing host file.
    const bool line =
        port.usable() ||
        port.port_open(call.com_port, 0, 0, 0, port_handshake(call.com_port, call.connection));
    if (!line && call.com_port != 0)
      throw StartupFailure{"the caller's line cannot be opened (" + port.open_error() + ")"};
    if (call.com_port == 0 && !the_call.has_console)
      throw StartupFailure{"a local call needs the sysop's console, and there is none"};
    watch_call_signals();  // after the serial kit's own SIGHUP handler, which it chains
  });

  if (call.com_port != 0) guard.run(Step::arm_carrier, [&] { term.arm_carrier_watch(); });

  // A host file with a long name is the archive by its DOS short name, as
  // DOS hands it to its programs: the menus show MYGAME~1.ZIP, never the
  // last 12 characters of "My Game v1.2.zip". An 8.3 path stays as given.
  guard.run(Step::archive_name, [&] {
    call.archive_path = dos.short_path(call.archive_path);
    call.archive_name = derive_archive_name(call.archive_path);
  });

  guard.run(Step::retrieving_text, [&] {
    term.clear_local_screen();
    term.show_text("Retrieving... This might take long depending on the size of " +
                   call.archive_name);
  });

  guard.run(Step::startup_log_line, [&] {
    try {
      log.line(clock.time_text().substr(0, 5) + " " + call.caller_name +
               " Executed Arkscope with " + call.archive_name + " on " + clock.date_text());
    } catch (const dos::DosError& e) {
      log.close();  // it takes no line, so the end writes none to it
      throw StartupFailure{std::string(kLogName) + ": cannot be written (" + e.what() + ")"};
    }
  });

  guard.run(Step::level_lookup, [&] {
    const auto level = find_level(call);
    if (!level) {
      throw StartupFailure{"security level " + std::to_string(call.security_level) + " of " +
                               call.caller_name + " is not in CONFIGWC.BBS's level table",
                           true};
    }
    call.files_left = call.level_file_limits[*level];
    call.allowed_areas = call.level_area_sets[*level];
    call.level_numbers.clear();
    call.level_file_limits.clear();
    call.level_area_sets.clear();
  });

  // Colour and expert mode (step 13) were set with their partners while
  // CALLINFO.BBS was read.

  guard.run(Step::files_left, [&] { apply_allowance(call); });

  const std::string& work = call.work_path;
  bool on_work_drive = false;
  const bool in_work_dir = guard.run(Step::work_dir, [&] {
    if (work.size() >= 2 && work[1] == ':') dos.change_drive(work[0]);
    on_work_drive = true;
    if (work.size() > 3) dos.change_directory(work);
  });
  // The trap's resume point for a failed change to the work directory:
  // create it, then change to it.
  if (!in_work_dir && on_work_drive) {
    guard.run(Step::create_work_dir, [&] {
      dos.make_directory(work);
      dos.change_directory(work);
    });
  }

  // In the work directory and beside the personal archives: what doors and
  // archivers that were killed left, never a live one's.
  remove_dead_folders_of_calls(dos, call);

  if (call.personal_on && personal_base_has_name(call.myfile_path)) {
    guard.run(Step::delete_old_myfile, [&] {
      try {
        dos.delete_matching(call.myfile_path + "*");
      } catch (const dos::DosError& e) {
        // A personal-archive directory that is not there holds no old
        // archive: there is nothing to delete, as with no match.
        if (e.number() != dos::kPathNotFound) throw;
      }
    });
  }

  // The keys' handlers are hooked by whoever owns them; the caller window
  // of the status line leaves only F6 and Home live.
  guard.run(Step::sysop_keys, [&] { term.draw_status_line(); });
}

}  // namespace door
