// The Terminal's prompts, and the ends of the call its key waits and the
// port call for: the time limits and the carrier loss.

#include "door/terminal/terminal.h"

namespace door {

namespace {

// n must not be negative: the cast would turn -1 into a huge size and the string constructor would
// throw.
std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

}  // namespace

void Terminal::show_press_return_pieces() {
  print_pieces({
      {Colour::yellow, repeat(' ', 11) + repeat('\xb0', 4) + repeat('\xb1', 4) + repeat('\xb2', 4) +
                           repeat('\xdb', 4) + "  "},
      {Colour::cyan, "PRESS "},
      {Colour::red, "C/R "},
      {Colour::cyan, "TO CONTINUE"},
      {Colour::yellow,
       "  " + repeat('\xdb', 4) + repeat('\xb2', 4) + repeat('\xb1', 4) + repeat('\xb0', 4)},
  });
}

Key Terminal::press_return() {
  new_line();
  return press_return_no_new_line();
}

Key Terminal::press_return_no_new_line() {
  show_press_return_pieces();
  return wait_key();
}

Key Terminal::more_prompt() {
  new_line();
  return more_prompt_no_new_line();
}

Key Terminal::more_prompt_no_new_line() {
  print_pieces({
      {Colour::yellow, "  MORE ("},
      {Colour::green, "Y"},
      {Colour::yellow, "/"},
      {Colour::red, "N"},
      {Colour::yellow, ")   ENTER=Y " + repeat('\xcd', 3) + ">"},
  });
  // The prompt stays on the line after the key; the caller clears it with erase_field and decides
  // what the key means.
  return wait_key();
}

// 27 is the width of the MORE prompt: 8 + 1 + 1 + 1 + 12 + 3 + 1 columns. Change the two together.
void Terminal::erase_field() { erase_back(27); }

// Swaps each character outside `allowed` for the whole replacement, so "A-B" with "AB" and "_"
// gives "A_B"; an empty replacement drops it.
std::string Terminal::filter_chars(std::string_view text, std::string_view allowed,
                                   std::string_view replacement) {
  std::string out;
  for (char c : text) {
    if (allowed.find(c) != std::string_view::npos) {
      out.push_back(c);
    } else {
      out += replacement;
    }
  }
  return out;
}

// ---- time and carrier

void Terminal::check_time() {
  const std::optional<ExitReason> reason = clock_.limit_passed();
  if (!reason) return;
  printer_.new_line();
  printer_.new_line();
  present();
  end_call(*reason, parts_.call);
}

void Terminal::arm_carrier_watch() {
  // Set before arming, so a loss noticed at once finds its handler. The handler holds `this`, so
  // the Terminal must outlive its use.
  parts_.port.set_carrier_handler([this] { carrier_lost(); });
  parts_.port.arm_carrier_lost();
}

void Terminal::carrier_lost() {
  // Disarmed first, so the watch cannot call back in here while the call is ending.
  parts_.port.disarm_carrier_lost();
  end_call(ExitReason::carrier_lost, parts_.call);
}

}  // namespace door
