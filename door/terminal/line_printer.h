#pragma once
// The output layer: a line printer to the caller with the local screen
// beside it. It sends each printed piece to the caller and writes it on the
// local screen under the local_display rule (the caller's text is written
// locally only while the call record's local_display is on); the few local
// writes that ignore the rule say so. It has no check points: the Terminal
// runs those before it prints.
//
// It is the local screen's one writer besides the sysop console's own pages
// (the status line and the status screen), and mirrors the screen after
// every change (present).

#include <functional>
#include <string>
#include <string_view>

#include "door/call/call_record.h"
#include "door/terminal/colours.h"
#include "platform/comm/port.h"
#include "platform/console/screen.h"

namespace door {

// Fixed control texts.
inline constexpr std::string_view kCrlf = "\r\n";
inline constexpr std::string_view kLineFeed = "\n";
inline constexpr std::string_view kFormFeed = "\x0c";
inline constexpr std::string_view kEraseBack = "\x08 \x08";
inline constexpr std::string_view kEraseBackLocal = "\x1d \x1d";
inline constexpr std::string_view kResetAttributes = "\x1b[0m";  // the terminal's own colours

class LinePrinter {
 public:
  LinePrinter(comm::Port& port, console::Screen& screen, const CallRecord& call)
      : port_(port), screen_(screen), call_(call) {}

  // A colour printer: sets the local colour (always), sends the colour's
  // sequence (if any), then `text` to the caller and, under the rule,
  // locally (form feed alone clears local rows 1 to 24); then the line end
  // when `end` says so. Colour::keep prints in the colour in force.
  void print(Colour colour, std::string_view text, LineEnd end);
  // CR LF to the caller; a line feed locally under the rule. No present.
  void new_line();
  // `count` times erase_back to the caller, erase_back_local under the rule.
  void erase_back(int count);
  // See Terminal: the local writes that ignore the rule.
  void show_minutes(int minutes);
  void show_local_line(std::string_view text);
  void clear_local_screen();
  void echo_both(std::string_view to_caller, std::string_view local);
  void show_shell_screen();

  void set_colours_on();
  void set_colours_off();
  void restore_caller_colours();

  // The colour last set by a printer (keep: none yet) and the local colour:
  // what a sysop trap handler that prints may change, put back after it so
  // the interrupted text keeps its own colour on both screens.
  struct Pen {
    Colour colour;
    console::Attr attr;
  };
  Pen pen() const { return {colour_, screen_.attr()}; }
  // The local colour back, and the caller sent the printer's colour again
  // when the handler printed in another.
  void put_back(const Pen& pen);

  // Line ends sent to the caller so far (the time limit's count).
  int line_ends() const { return line_ends_; }
  bool local_on() const { return call_.local_display.value; }
  console::Screen& screen() { return screen_; }
  void set_display(std::function<void(const console::Screen&)> display) {
    display_ = std::move(display);
  }
  // Mirrors the screen (onto the sysop's terminal).
  void present();

 private:
  void local_write(std::string_view text);
  // A printer's sequence to the caller (none with colour off).
  void send_colour(Colour colour);
  // The sequence send_colour sends, noted as sent (none with colour off).
  const std::string& colour_sequence(Colour colour);

  comm::Port& port_;
  console::Screen& screen_;
  const CallRecord& call_;
  ColourStrings colour_strings_;
  Colour colour_ = Colour::keep;
  bool colour_sent_ = false;  // a colour sequence has gone to the caller
  int line_ends_ = 0;
  std::function<void(const console::Screen&)> display_;
};

}  // namespace door
