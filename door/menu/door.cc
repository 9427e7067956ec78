#include "door/menu/door.h"

#include <ostream>

#include "door/archive/archive_check.h"
#include "door/menu/exit_call.h"
#include "door/menu/front.h"
#include "door/menu/notice.h"
#include "door/start/startup.h"
#include "door/sysop/hot_keys.h"
#include "door/terminal/terminal.h"
#include "platform/comm/port.h"
#include "platform/dos/clock.h"

namespace door {
namespace {

// The step number logged for a failure outside every numbered step.
constexpr int kOutsideSteps = 0;

// ARKSCOPE.CFG or a host file is missing or damaged: the call cannot start.
// Nothing has been made yet; a notice of an earlier call must not survive
// in the BBS directory.
void end_unstarted(Call& call, const StartupFailure& failure, std::ostream& problems) {
  const std::string message = " ARKSCOPE cannot start: " + failure.message;
  call.term.show_local_line(message);
  if (!call.has_console) problems << "arkscope:" << message << "\n";
  try {
    if (call.log.is_open()) {
      call.log.line(call.clock.time_text().substr(0, 5) + message);
      call.log.line(separator_line());
    }
    // Only a BBS directory gets the notice: without ARKSCOPE.CFG the door
    // does not know where it is.
    const std::string notice = notice_path(call.record);
    if (!notice.empty()) call.dos.write_file(notice, "");
  } catch (const dos::DosError& e) {
    if (!call.has_console) problems << "arkscope: " << e.what() << "\n";
  }
  call.port.port_close();
  call.log.close();
}

}  // namespace

int run_door(Call& call, const std::vector<std::string>& args, std::ostream& problems,
             std::span<const MenuCommand> commands) {
  hook_sysop_keys(call);
  try {
    try {
      run_startup(args, call);
      check_archive(call);
      run_menu(call, commands);
    } catch (const StartupFailure& failure) {
      if (!failure.no_level) {
        end_unstarted(call, failure, problems);
        return 0;
      }
      end_call(ExitReason::no_level, call.record);
    }
  } catch (const CallEnd& end) {
    call.ending = true;
    exit_call(call, end);
  } catch (const LogAndExit& failure) {
    call.ending = true;
    log_and_exit(call, failure);
  } catch (const dos::DosError& e) {
    call.ending = true;
    log_and_exit(call, LogAndExit{e.number(), kOutsideSteps});
  } catch (const std::exception&) {
    call.ending = true;
    log_and_exit(call, LogAndExit{kInternalError, kOutsideSteps});
  }
  return 0;
}

}  // namespace door
