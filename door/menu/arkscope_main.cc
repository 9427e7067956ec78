// arkscope: the door. Wires the real parts (the DOS layer, the clock, the
// program runner, the port, the local screen and console, the terminal)
// together and runs one call.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/call/trap_guard.h"
#include "door/menu/door.h"
#include "door/start/call_signals.h"
#include "door/sysop/local_screen_lost.h"
#include "door/terminal/terminal.h"
#include "door/terminal/watched_runner.h"
#include "platform/comm/com_settings.h"
#include "platform/console/local_console.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "platform/dos/runner.h"
#include "platform/dos/time_limit.h"

namespace {

// The terminal device that `fd` is: for /dev/tty the terminal it stands
// for (TIOCGDEV), else the device number of a character device; 0 when
// `fd` is no device.
dev_t device_of(int fd, const struct stat& st) {
  unsigned int dev = 0;
  if (::ioctl(fd, TIOCGDEV, &dev) == 0) {
    // The kernel's encoding of a device number.
    return makedev((dev & 0xfff00u) >> 8, (dev & 0xffu) | ((dev >> 12) & 0xfff00u));
  }
  return S_ISCHR(st.st_mode) ? st.st_rdev : 0;
}

// Whether `fd` is one of the caller's lines (DOS_COMn = fd:N, telnet:N or a
// tty device, /dev/ttyS0 to /dev/ttyS3 when unset), so that a caller's line
// is never taken as the sysop's console: the console's screen would go to
// the caller, and the caller's bytes would count as the sysop's keys.
bool is_caller_line(int fd) {
  struct stat in {};
  if (::fstat(fd, &in) != 0) return false;
  const dev_t in_device = device_of(fd, in);
  for (int n = 1; n <= 4; ++n) {
    const dos::Result<comm::LineSpec> spec =
        comm::parse_line_spec(comm::read_com_settings(n, comm::environment).spec);
    if (!spec) continue;
    struct stat line {};
    dev_t line_device = 0;
    bool known = false;
    if (spec->kind != comm::LineSpec::Kind::device) {
      known = ::fstat(spec->fd, &line) == 0;
      if (known) line_device = device_of(spec->fd, line);
    } else if (spec->device.rfind('/', 0) == 0) {
      // Only looked at: opening a serial device could raise its lines.
      known = ::stat(spec->device.c_str(), &line) == 0;
      if (known && S_ISCHR(line.st_mode)) line_device = line.st_rdev;
    }
    if (!known) continue;
    if (line.st_dev == in.st_dev && line.st_ino == in.st_ino) return true;
    if (line_device != 0 && line_device == in_device) return true;
  }
  return false;
}

// Whether the terminal at `path` is one of the caller's lines.
bool names_caller_line(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;  // the console's own open reports why
  const bool same = is_caller_line(fd);
  ::close(fd);
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  // A host that closed the door's output must not kill it with the first
  // message written there (before the log line, the notice, the clean-up):
  // a write to a pipe nobody reads fails and the door goes on. The serial
  // kit ignores SIGPIPE too once the port is open; started programs get the
  // default back from the runner.
  ::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);

  dos::Dos dos = dos::Dos::at_working_directory(dos::DriveMap::from_environment());
  dos::SystemClock clock;
  dos::SpawnRunner spawn_runner(dos);
  door::WatchedRunner runner(spawn_runner, door::call_signal_raised);
  comm::Port port;
  console::Screen screen;

  std::unique_ptr<console::LocalConsole> console;
  std::string console_path =
      console::select_console(std::getenv("DOS_CONSOLE"), is_caller_line(0) ? 0 : -1);
  if (!console_path.empty() && names_caller_line(console_path)) {
    std::cerr << "arkscope: no local console: " << console_path << " is the caller's line\n";
    console_path.clear();
  }
  if (!console_path.empty()) {
    console::TtyMode::Options options;
    options.handle_sighup = false;   // a hang-up ends the call, not the program
    options.handle_sigterm = false;  // so does SIGTERM (call_signals.h)
    auto opened = console::LocalConsole::open(console_path, options);
    if (opened)
      console = std::move(*opened);
    else
      std::cerr << "arkscope: no local console: " << opened.reason() << "\n";
  }
  // The time limits on a peer that stops reading, named here when set wrong.
  std::string console_warning, line_warning;
  const int console_limit_ms = dos::time_limit_setting(dos::kConsoleTimeoutSetting,
                                                       dos::kConsoleTimeoutMs, &console_warning);
  dos::time_limit_setting(dos::kLineTimeoutSetting, dos::kLineTimeoutMs, &line_warning);
  for (const std::string& warning : {console_warning, line_warning})
    if (!warning.empty()) std::cerr << "arkscope: " << warning << "\n";
  if (console) console->give_up_after(console_limit_ms);
  console::NoKeyboard no_keyboard;
  console::Keyboard& keyboard = console ? console->keyboard() : no_keyboard;

  door::PollWaiter poll_waiter;
  door::SignalAwareWaiter waiter(poll_waiter);
  door::CallRecord record;
  door::TrapGuard guard;
  door::Terminal term({port, screen, keyboard, clock, waiter, record});
  waiter.attach(term);
  guard.on_carrier_lost([&term] { term.carrier_lost(); });
  guard.watch_hang_up(door::call_signal_raised);
  if (console) {
    // The drop to DOS hands this terminal to the sysop's shell.
    term.console().set_console_hand_off(
        {console_path, [&console](const console::Screen& s) { console->suspend_showing(s); },
         [&console] { console->resume(); }});
  }
  door::watch_call_signals();

  door::Call call(record, term, dos, runner, clock, port, guard);
  call.has_console = console != nullptr;
  if (console) {
    // A sysop's terminal that stops reading is given up, once, in the log;
    // the call goes on for the caller.
    term.set_display(
        [&console, &call, console_limit_ms, told = false](const console::Screen& s) mutable {
          console->show(s);
          if (console->given_up() && !told) {
            told = true;
            door::log_local_screen_lost(call, console_limit_ms);
          }
        });
  }
  runner.attach(call);
  return door::run_door(call, args, std::cerr);
}
