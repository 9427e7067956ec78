// console_probe: a test tool that shows a known screen on the sysop's
// terminal through the real console (raw mode, renderer, keyboard) and
// writes each key it reads as "KEY ch scan flags". q quits, k raises
// SIGTERM, x dies of an uncaught exception: the console tests check that the
// terminal is put back each way.

#include <poll.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/console/local_console.h"

namespace {

[[noreturn]] void die() { throw std::runtime_error("probe: uncaught on purpose"); }

}  // namespace

int main() {
  std::string path = console::select_console(std::getenv("DOS_CONSOLE"), -1);
  if (path.empty()) {
    std::fprintf(stderr, "console_probe: no console\n");
    return 2;
  }
  auto opened = console::LocalConsole::open(path, {});
  if (!opened) {
    std::fprintf(stderr, "console_probe: %s\n", opened.reason().c_str());
    return 2;
  }
  auto con = std::move(*opened);
  console::Screen screen;
  screen.put(25, 1, "STATUS ROW 25", console::colour(0, 7));
  for (int i = 1; i <= 40; ++i) {
    screen.set_attr(console::colour(9 + i % 7, i % 3 == 0 ? 1 : 0));
    screen.write("line " + std::to_string(i) + " \xb0\xb1\xb2\xdb\xcd\x10\n");
  }
  screen.set_attr(console::colour(14, 0));
  screen.write("READY");
  con->show(screen);
  for (;;) {
    pollfd p{con->keyboard().wait_fd(), POLLIN, 0};
    ::poll(&p, 1, 200);
    while (auto k = con->keyboard().poll()) {
      if (k->ch == 'q') return 0;
      if (k->ch == 'k') ::raise(SIGTERM);
      if (k->ch == 'x') die();
      screen.write("\nKEY " + std::to_string(k->ch) + " " + std::to_string(k->scan) + " " +
                   std::to_string(k->flags));
    }
    con->show(screen);
  }
}
