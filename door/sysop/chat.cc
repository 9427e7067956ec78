#include "door/sysop/chat.h"

#include <string>

#include "door/terminal/terminal.h"
#include "platform/comm/port.h"
#include "platform/dos/clock.h"

namespace door {
namespace {

constexpr char kEscape = 27;
constexpr char kBackSpace = 8;
constexpr char kDelete = 127;  // the back-space key of today's terminals
constexpr char kEnter = 13;

// The next character typed on either side. The sysop's keys are taken
// first, so that a caller whose bytes never stop cannot keep the sysop's
// Escape from ending the chat. Escape from the sysop comes back as nothing
// with `sysop_escape` set. The caller's bytes are all characters here, but
// pass the terminal's escape filter, which must know where a sequence the
// chat's end splits goes on.
char next_char(Call& call, bool& sysop_escape) {
  for (;;) {
    if (auto key = call.term.local_key()) {
      if (key->ch == kEscape) {
        sysop_escape = true;
        return '\0';
      }
      if (key->ch != 0) return static_cast<char>(key->ch);
      continue;  // an extended key has no character to show
    }
    if (call.port.port_data_waiting()) return call.term.read_caller_byte();
    call.term.idle_moment();
  }
}

}  // namespace

void chat(Call& call) {
  Terminal& t = call.term;
  const double start = call.clock.seconds();
  t.new_line();
  t.new_line();
  t.show_line("This is " + call.record.sysop_first_name + " (SYSOP)....were now on chat mode",
              LineEnd::yes);
  t.new_line();
  t.show_local_line("< HIT ESC TO END CHAT MODE >");
  t.new_line();

  int column = 0;
  for (;;) {
    bool sysop_escape = false;
    const char c = next_char(call, sysop_escape);
    if (sysop_escape) break;
    if (c == kBackSpace || c == kDelete) {
      if (column >= 1) {
        t.echo_both(kEraseBack, kEraseBackLocal);
        --column;
      }
      continue;
    }
    const std::string text(1, c);
    t.echo_both(text, text);
    ++column;
    if (c == kEnter || column > kChatWrap) {
      t.echo_both(kCrlf, kLineFeed);
      column = 0;
    }
  }

  call.record.time_end += call.clock.seconds() - start;
  t.call_clock().restart_idle();
  t.new_line();
  t.show_press_return_pieces();
}

}  // namespace door
