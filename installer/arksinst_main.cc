// arksinst: the installer, run by the sysop in the BBS directory. It takes
// no arguments. The screen goes to the sysop's terminal (DOS_CONSOLE, by
// default the terminal on standard input) and stays there when it ends; with
// no terminal the run still happens on the screen model, and an error is
// also written to standard error.

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "installer/install_files.h"
#include "installer/installer.h"
#include "platform/console/key_event.h"
#include "platform/console/line_editor.h"
#include "platform/console/line_editor_keys.h"
#include "platform/console/local_console.h"
#include "platform/console/window.h"
#include "platform/console/window_video.h"
#include "platform/dos/dos.h"

namespace {

// A window's growing frames shown one by one: four steps of 12 ms each.
class ConsolePacer : public console::Pacer {
 public:
  ConsolePacer(console::LocalConsole& console, const console::Screen& screen)
      : console_(console), screen_(screen) {}
  void step() override {
    console_.show(screen_);
    ::usleep(12'000);
  }

 private:
  console::LocalConsole& console_;
  const console::Screen& screen_;
};

int run() {
  std::optional<dos::Dos> dos;
  try {
    dos.emplace(dos::Dos::at_working_directory(dos::DriveMap::from_environment()));
  } catch (const std::exception& e) {
    std::cerr << "arksinst: " << e.what() << "\n";
    return installer::kExitWriteFailed;
  }

  console::Screen screen;
  std::unique_ptr<console::LocalConsole> local;
  std::string path = console::select_console(std::getenv("DOS_CONSOLE"), -1);
  if (!path.empty()) {
    console::TtyMode::Options options;
    options.alternate_screen = false;  // the result stays on the screen
    auto opened = console::LocalConsole::open(path, options);
    if (opened)
      local = std::move(*opened);
    else
      std::cerr << "arksinst: " << opened.reason() << "\n";
  }

  std::optional<ConsolePacer> pacer;
  if (local) pacer.emplace(*local, screen);
  console::WindowKit windows(screen, console::WindowOptions{}, pacer ? &*pacer : nullptr);
  console::NoKeyboard no_keyboard;
  console::Keyboard& keyboard = local ? local->keyboard() : no_keyboard;
  console::KeyboardEditorInput keys(keyboard, [&] {
    if (local) local->show(screen);
  });
  console::LineEditor editor(screen, keys);
  editor.set_show_accepted(true);
  // ARKSCOPE.CFG is read as comma-separated fields: a comma in an answer
  // would shift every value after it.
  editor.set_refused(",");

  installer::DosInstallFiles files(*dos);
  installer::InstallerParts parts{screen, windows, editor, files,
                                  console::video_mode_from_environment()};
  installer::InstallerResult result = installer::run_installer(parts);

  if (local) {
    local->show(screen);
    local.reset();  // the terminal as it was found
  } else if (!result.message.empty()) {
    std::cerr << "arksinst: " << result.message << "\n";
  }
  return result.exit_code;
}

}  // namespace

int main() {
  // A closed standard error must not turn the exit code into a death by
  // SIGPIPE: the error message is lost, the code still says what happened.
  ::signal(SIGPIPE, SIG_IGN);
  return run();
}
