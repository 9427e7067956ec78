/*
 * Sends text to the caller's port, repeats it on the local screen when the call record allows it,
 * and then hands that screen to the display callback. Colour sequences come from a table that
 * set_colours_on fills and set_colours_off empties, so an empty entry means plain text. The last
 * printer's colour is kept for put_back, and a flag notes whether restore_caller_colours has
 * anything to undo.
 */
#include "door/terminal/line_printer.h"

#include "door/terminal/number_text.h"

namespace door {

namespace {

// Indexes by the enumerator's value, so the table's rows must stand in the order of Colour; print
// handles keep before it gets here.
const ColourRow& row_of(Colour c) { return kColourTable[static_cast<std::size_t>(c)]; }

}  // namespace

void LinePrinter::present() {
  if (display_) display_(screen_);
}

void LinePrinter::local_write(std::string_view text) {
  if (local_on()) screen_.write(text);
}

void LinePrinter::print(Colour colour, std::string_view text, LineEnd end) {
  if (colour == Colour::keep) {
    port_.port_send(text);
  } else {
    colour_ = colour;
    const ColourRow& row = row_of(colour);
    screen_.set_attr(console::colour(row.foreground, row.background));
    // One send for the colour and its text: the caller gets the same bytes
    // in the same order, in half the writes (a menu screen is hundreds of
    // short coloured pieces).
    const std::string& sequence = colour_sequence(colour);
    std::string both;
    both.reserve(sequence.size() + text.size());
    both.append(sequence).append(text);
    port_.port_send(both);
  }
  if (local_on()) {
    // Only a text that is exactly one form feed clears the window; one inside a longer text is
    // written like any other character.
    if (text == kFormFeed) {
      screen_.clear_window();
    } else {
      screen_.write(text);
    }
  }
  if (end == LineEnd::yes) new_line();
  present();
}

void LinePrinter::new_line() {
  ++line_ends_;
  port_.port_send(kCrlf);
  local_write(kLineFeed);
}

// A count of 3 sends nine bytes, three per character; zero or less sends nothing.
void LinePrinter::erase_back(int count) {
  for (int i = 0; i < count; ++i) {
    port_.port_send(kEraseBack);
    local_write(kEraseBackLocal);
  }
  present();
}

const std::string& LinePrinter::colour_sequence(Colour colour) {
  const std::string& sequence = colour_strings_.sequences[static_cast<std::size_t>(colour)];
  if (!sequence.empty()) colour_sent_ = true;
  return sequence;
}

void LinePrinter::send_colour(Colour colour) {
  const std::string& sequence = colour_sequence(colour);
  if (!sequence.empty()) port_.port_send(sequence);
}

void LinePrinter::put_back(const Pen& pen) {
  // If cyan text was interrupted by a yellow print, cyan is sent again; if the colour did not
  // change, the caller gets no extra bytes.
  if (colour_ != pen.colour && pen.colour != Colour::keep) {
    colour_ = pen.colour;
    send_colour(pen.colour);
  }
  screen_.set_attr(pen.attr);
}

void LinePrinter::restore_caller_colours() {
  if (!colour_sent_) return;
  port_.port_send(kResetAttributes);
  colour_sent_ = false;
}

void LinePrinter::set_colours_on() {
  // Not assigned from a literal: GCC 12 misreads that copy (-Wrestrict).
  colour_strings_.prefix = std::string(1, '\x1b');
  for (const ColourRow& row : kColourTable) {
    std::string& sequence = colour_strings_.sequences[static_cast<std::size_t>(row.colour)];
    sequence = colour_strings_.prefix;
    sequence += row.sequence;
  }
}

// Leaves colour_sent_ alone, so a colour sent earlier is still reset by restore_caller_colours.
void LinePrinter::set_colours_off() {
  colour_strings_.prefix.clear();
  for (std::string& s : colour_strings_.sequences) s.clear();
}

void LinePrinter::show_minutes(int minutes) {
  port_.port_send(number_text(static_cast<long long>(minutes)));
  // With the local display on, the number lands at the cursor; with it off, it goes to row 17,
  // column 28.
  if (!local_on()) screen_.move_to(17, 28);
  screen_.write(local_number(minutes));
  present();
}

void LinePrinter::show_local_line(std::string_view text) {
  screen_.write(text);
  screen_.write(kLineFeed);
  present();
}

void LinePrinter::clear_local_screen() {
  screen_.clear_all();
  present();
}

void LinePrinter::echo_both(std::string_view to_caller, std::string_view local) {
  port_.port_send(to_caller);
  screen_.write(local);
  present();
}

void LinePrinter::show_shell_screen() {
  console::Screen& s = screen_;
  s.clear_all();
  const console::Attr black_on_white = console::colour(0, 15);
  s.set_attr(black_on_white);
  s.write(kLineFeed);
  s.write("                      Type  [");
  s.set_attr(console::colour(12, 15));
  s.write("EXIT");
  s.set_attr(black_on_white);
  s.write("]  to return to ARKSCOPE                     ");
  s.write(kLineFeed);
  s.set_attr(console::colour(15, 0));
  present();
}

}  // namespace door
