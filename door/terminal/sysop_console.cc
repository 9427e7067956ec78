/*
 * Takes keys from the local keyboard and either runs the handler of a trapped key or queues the
 * key for whoever waits for one. The handlers hooked in the constructor change two toggles, the
 * local display and the status window, and redraw what depends on them. Which traps are live
 * follows from those same toggles, so drawing the status line also sets the traps. Drawing goes to
 * the printer's screen model, and present() then shows it.
 */
#include "door/terminal/sysop_console.h"

#include <algorithm>
#include <cmath>

#include "door/terminal/number_text.h"

namespace door {

SysopConsole::SysopConsole(console::Keyboard& keyboard, CallRecord& call, LinePrinter& printer,
                           const CallClock& clock)
    : keyboard_(keyboard), call_(call), printer_(printer), clock_(clock) {
  keys_.set_handler(6, [this] { toggle_local_display(); });
  for (int trap : {21, 22, 23, 24}) keys_.set_handler(trap, [this] { switch_status_window(); });
}

int SysopConsole::with_console_released(
    const std::function<int(const std::string& path)>& program) {
  printer_.present();
  if (hand_off_.release) hand_off_.release(printer_.screen());
  // The destructor retakes the terminal even when the program throws. Its scope closes before the
  // last present(), which would otherwise draw while the terminal is still handed over.
  struct TakeBack {
    SysopConsole& console;
    ~TakeBack() {
      if (console.hand_off_.retake) console.hand_off_.retake();
    }
  };
  int result;
  {
    TakeBack take_back{*this};
    result = program(hand_off_.path);
  }
  printer_.present();
  return result;
}

void SysopConsole::local_status_screen() {
  // Returning before trap 6 is touched leaves it as it was, which keeps a second F6 working after
  // a toggle has brought the display back.
  if (printer_.local_on()) return;
  console::Screen& s = printer_.screen();
  keys_.set_on(6, true);
  s.set_attr(console::colour(14, 0));
  s.clear_window();
  s.move_to(8, 26);
  s.write("LOCAL SCREEN WRITTING IS OFF");
  s.move_to(10, 26);
  s.write("    PRESS F6 TO ACTIVATE");
  const std::string& name = call_.archive_name;
  // A 9-character name gives 21.5 and so 22 spaces; a name longer than 52 makes this negative,
  // which the max below turns into no spaces.
  double half = (52.0 - static_cast<double>(name.size())) / 2.0;
  int spaces = static_cast<int>(std::nearbyint(half));  // halves to the even one
  s.move_to(16, 1);
  s.write(std::string(static_cast<std::size_t>(std::max(spaces, 0)), ' ') +
          "ARKSCOPE IN PROGRESS   [ " + name + " ]");
  s.move_to(17, 28);
  s.write(local_number(std::max(clock_.minutes_left(), 0)) + " minute(s) remaining");
  printer_.present();
}

void SysopConsole::service_keyboard() {
  // Once kMaxLocalKeys wait here, the rest wait in the keyboard: none is lost
  // (a sysop who types or pastes fast into a chat).
  while (local_keys_.size() < kMaxLocalKeys) {
    auto k = keyboard_.poll();
    if (!k) break;
    if (auto trap = keys_.match(*k); trap && !keys_.running()) {
      const LinePrinter::Pen pen = printer_.pen();
      keys_.run(*trap);
      printer_.put_back(pen);
      continue;
    }
    local_keys_.push_back(*k);
  }
}

std::optional<console::KeyEvent> SysopConsole::local_key() {
  // Polls first, so a trap can fire even while older ordinary keys are queued, unless the queue is
  // full.
  service_keyboard();
  if (local_keys_.empty()) return std::nullopt;
  console::KeyEvent k = local_keys_.front();
  local_keys_.pop_front();
  return k;
}

void SysopConsole::toggle_local_display() {
  call_.local_display.swap();
  // F6 stays live, whichever way it turned the display: the sysop who has
  // just brought the display back may turn it off again. The next status
  // line drawn in the caller window turns it off with the other keys.
  local_status_screen();
}

void SysopConsole::set_f6_trap() {
  keys_.set_on(6, status_mode_.value == StatusMode::sysop_window || !printer_.local_on());
}

void SysopConsole::switch_status_window() {
  status_mode_.swap();
  draw_status_line();
}

void SysopConsole::draw_status_line() {
  console::Screen& s = printer_.screen();
  const CallRecord& c = call_;
  // The cursor is read before drawing and put back after the window is set, so text under way in
  // rows 1 to 24 goes on where it stopped.
  int row = s.row();
  int col = s.col();
  const console::Attr bar = console::colour(0, 7);
  s.put(25, 1, std::string(80, ' '), bar);
  const int sysop_traps[] = {6, 7, 10, 11, 14, 15, 16, 17, 18, 19, 20};
  if (status_mode_.value == StatusMode::caller_window) {
    s.put(25, 1, c.caller_name, bar);
    std::string personal;
    if (!c.personal_on) {
      personal = " MYFILExx  N/A";
    } else {
      std::string path = c.myfile_path;
      while (!path.empty() && path.back() == ' ') path.pop_back();
      // The base name: 8 characters starting 11 before the last one.
      std::size_t start = path.size() >= 12 ? path.size() - 12 : 0;
      personal = " " + path.substr(start, 8) + " = " + std::to_string(c.myfile_added) + " /" +
                 number_text(c.files_left);
    }
    s.put(25, 35, personal, bar);
    s.put(25, 60, "PRESS [HOME] FOR HELP", bar);
    for (int t : sysop_traps) keys_.set_on(t, false);
  } else {
    s.put(25, 1,
          "[ALT+D] dos  [\x18\x19] User time  [F6] Screen  [F7] Chat  [F10] Exit    [HOME] Window",
          bar);
    for (int t : sysop_traps) keys_.set_on(t, true);
  }
  for (int t : {21, 22, 23, 24}) keys_.set_on(t, true);
  // Must follow the loops above: for the caller window they have just switched trap 6 off, and
  // with the local display off this call turns it on again.
  set_f6_trap();
  s.set_window(1, 24);
  s.move_to(row, col);
  s.set_attr(console::colour(14, 0));
  printer_.present();
}

}  // namespace door
