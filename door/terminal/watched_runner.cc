#include "door/terminal/watched_runner.h"

#include "door/call/call.h"
#include "door/terminal/terminal.h"
#include "platform/comm/port.h"
#include "platform/dos/clock.h"

namespace door {

WatchedRunner::WatchedRunner(dos::SpawnRunner& inner, std::function<bool()> hung_up)
    : inner_(inner), hung_up_(std::move(hung_up)) {
  dos::SpawnRunner::Watch watch;
  watch.wake_fd = [this] { return watching() ? call_->port.wait_fd() : -1; };
  watch.stop = [this] { return should_stop(); };
  watch.stop_interactive = [this] { return watching() && hung_up_ && hung_up_(); };
  inner_.set_watch(std::move(watch));
}

bool WatchedRunner::watching() const { return call_ != nullptr && !call_->ending; }

bool WatchedRunner::should_stop() {
  if (!watching()) return false;
  if (hung_up_ && hung_up_()) return true;
  if (!call_->port.line_alive()) return true;
  return time_watched_ && call_->clock.seconds() > call_->record.time_end;
}

int WatchedRunner::run(const dos::Command& command) {
  // A program started after the time ran out runs to its end: the call
  // ends at the next key wait, as it would have without the program.
  time_watched_ = watching() && call_->clock.seconds() <= call_->record.time_end;
  const int result = inner_.run(command);
  if (result != kStopped || !watching()) return result;
  // The program was killed for the call's sake: end the call the way a key
  // wait would have ended it.
  if (time_watched_ && call_->clock.seconds() > call_->record.time_end) call_->term.check_time();
  call_->term.carrier_lost();
}

int WatchedRunner::run_interactive(const std::string& host_program, const std::string& terminal) {
  const int result = inner_.run_interactive(host_program, terminal);
  if (result != kStopped || !watching()) return result;
  call_->term.carrier_lost();
}

}  // namespace door
