#include "door/terminal/terminal.h"

namespace door {

Terminal::Terminal(TerminalParts parts)
    : parts_(parts),
      printer_(parts.port, parts.screen, parts.call),
      clock_(parts.clock, parts.call),
      console_(parts.keyboard, parts.call, printer_, clock_),
      input_({parts.port, parts.keyboard, parts.clock, parts.waiter, clock_, console_, printer_},
             {[this] { check_time(); }, [this] { carrier_lost(); }}) {}

// ---- output

void Terminal::check_point() {
  service_keyboard();
  check_output_time();
}

void Terminal::check_output_time() {
  if (!clock_.output_over_limit(printer_.line_ends())) return;
  printer_.new_line();
  printer_.new_line();
  present();
  end_call(ExitReason::time_expired, parts_.call);
}

void Terminal::show_text(std::string_view text, LineEnd end) { print(Colour::keep, text, end); }

void Terminal::new_line() {
  check_point();
  printer_.new_line();
  present();
}

// The piece is copied before the check point: a trap handler that runs there
// may print (or change what `text` shows), and the piece still prints whole
// afterwards, as it was asked for.
void Terminal::show_line(std::string_view text, LineEnd end) {
  const std::string piece(text);
  check_point();
  printer_.new_line();
  printer_.print(Colour::keep, piece, end);
}

void Terminal::print(Colour colour, std::string_view text, LineEnd end) {
  const std::string piece(text);
  check_point();
  printer_.print(colour, piece, end);
}

void Terminal::print_pieces(const Pieces& pieces) {
  for (const Piece& p : pieces) print(p.colour, p.text, p.end);
}

}  // namespace door
