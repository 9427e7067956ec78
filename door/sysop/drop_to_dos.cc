/*
 * Runs the sysop's shell as one blocking step inside the call, with a notice and a log line on
 * either side.
 */
#include "door/sysop/drop_to_dos.h"

#include "door/terminal/terminal.h"
#include "platform/dos/clock.h"
#include "platform/dos/runner.h"

namespace door {

void drop_to_dos(Call& call) {
  Terminal& t = call.term;
  const double start = call.clock.seconds();
  t.new_line();
  t.new_line();
  t.show_line(" " + call.record.sysop_first_name + " (SYSOP) HAS DROP TO DOS....please wait",
              LineEnd::yes);
  call.log.line("      Sysop drop to dos at " + call.clock.time_text());
  t.show_shell_screen();

  const std::string shell = dos::interactive_shell(call.dos);
  t.console().with_console_released(
      [&](const std::string& terminal) { return call.runner.run_interactive(shell, terminal); });

  // start predates the notice, so that time is given back too: 36307 to 36432 adds 125.
  call.record.time_end += call.clock.seconds() - start;
  // The idle deadline is absolute, so over 240 seconds away could otherwise end the interrupted
  // key wait.
  t.call_clock().restart_idle();
  t.clear_local_screen();
  t.draw_status_line();
  t.print(Colour::magenta, "                Thank you for waiting.........you may now resume",
          LineEnd::yes);
  call.log.line("      Sysop return to ARKSCOPE succesfully at " + call.clock.time_text());
}

}  // namespace door
