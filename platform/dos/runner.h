#pragma once
// Running DOS programs on an argument vector: no shell ever sees an argument.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dos {

class Dos;

// One program run. `program` is a DOS program name, found the DOS way
// (case-insensitively, with or without .EXE, .COM or .BAT, first in the
// current directory, then along the host PATH). Each argument reaches the
// program as one argument, whatever characters it holds. `output_file` is a
// DOS path that receives standard output, replaced if it exists ("" keeps
// the runner's own standard output). A command with an output file runs with
// its standard input on /dev/null, so it can never wait for a key.
struct Command {
  std::string program;
  std::vector<std::string> args;
  std::string output_file;

  // The command as a DOS command line ("PKUNZIP -vn C:\A.ZIP >QX!-VVV"),
  // for logs and display only; nothing ever parses it.
  std::string text() const;
};

// The exit status by which an archiver says that the disk had no room for
// what it was to write (a full disk, a quota, the file-size limit), its
// errorlevel 50 as the era's archivers gave it; 1 is any other failure.
inline constexpr int kExitNoRoom = 50;

// Abstract so that it can be faked in tests.
class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // Runs the command in the current DOS directory and waits for it. Returns
  // its exit status, -1 when the program cannot be found or started, or
  // kStopped when the runner's watch ended it before it was done.
  static constexpr int kStopped = -2;
  virtual int run(const Command& command) = 0;
  // Runs the host program `host_program` (no arguments) interactively on the
  // terminal device `terminal`: its standard input, output and error are
  // that terminal, in the current DOS directory, and no other descriptor of
  // the door reaches it, nor any other terminal. On the door's own
  // controlling terminal it runs in a process group of its own, the
  // terminal's foreground, and the group that had the foreground gets it
  // back however the program ends. On another terminal it runs in a session
  // of its own, with that terminal as its controlling terminal (its group
  // in the foreground) when it is a pseudo-terminal that no session has,
  // else with none. Waits until it ends; the keyboard's interrupt and quit
  // signals are its own meanwhile. A program that a signal stops is ended
  // (its own programs hung up, then it is killed) and gives 128 + that
  // signal. Returns as run() does.
  virtual int run_interactive(const std::string& host_program, const std::string& terminal) = 0;
};

// The real runner: posix_spawn on the host, .BAT files through the `dos`
// program's batch interpreter.
// The child gets the door's environment with DOS_DRIVE_<letter> set to the
// drive map in use, so that it sees the same drives.
class SpawnRunner : public ProgramRunner {
 public:
  explicit SpawnRunner(Dos& dos) : dos_(dos) {}
  int run(const Command& command) override;
  int run_interactive(const std::string& host_program, const std::string& terminal) override;
  // The host path of the `dos` program that runs .BAT files. By default it
  // is the `dos` beside the running program's own executable, else the one
  // found along the host PATH.
  void set_batch_shell(std::string host_path) { batch_shell_ = std::move(host_path); }
  // What a run watches while the program runs (a program that never ends
  // must not hold its user with it): `stop` is asked when `wake_fd()` (-1
  // for none) becomes readable, when a signal arrives, and at least every
  // `interval_ms`; once it says so the program is killed by its id and run
  // gives kStopped. `stop` must not throw. No watch: run waits as long as
  // the program takes.
  //
  // `stop_interactive` is asked the same way while run_interactive's
  // program runs (woken by signals and the interval only): once it says so,
  // the programs below it are hung up (hang_up_descendants, a second's
  // grace), it is killed, and run_interactive gives kStopped.
  struct Watch {
    std::function<int()> wake_fd;
    std::function<bool()> stop;
    std::function<bool()> stop_interactive;
    int interval_ms = 200;
  };
  void set_watch(Watch watch) { watch_ = std::move(watch); }

 private:
  Dos& dos_;
  std::string batch_shell_;
  Watch watch_;
};

// The host path of a DOS program name, found the DOS way (see Command), or
// "" when there is none. A name with a drive or a directory is looked up
// there only. A program file must have execute permission. A batch file
// without it is found only when named with its extension ("VIEWCOMP.BAT"),
// so that a file an archiver extracted into the current directory
// ("PKZIP.BAT") never stands in for the program "PKZIP".
std::string find_program(const Dos& dos, std::string_view program);

// True when the host path names a batch file (extension .BAT, any case).
bool is_batch_file(std::string_view host_path);

// The host program for an interactive shell (the sysop's drop to DOS):
// COMSPEC when it names a host program (a host path, or a DOS program name
// found as find_program finds it, but not a batch file), else SHELL when
// set, else /bin/sh. The caller attaches it to the local console.
std::string interactive_shell(const Dos& dos);

}  // namespace dos
