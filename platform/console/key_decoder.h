#pragma once
// Turns the bytes a terminal sends for key presses into PC key events.
//
// Understood: ordinary characters (UTF-8 is mapped to the PC character set;
// what it cannot show is dropped), DEL as back-space, F1 to F12 in the xterm
// (ESC O P), vt (ESC [ 11 ~, ESC [ 17 ~) and Linux console (ESC [ [ A) forms,
// the cursor keys, Home, End, Insert, Delete, Page Up and Down in their
// ESC [ and ESC O forms, xterm modifier parameters (ESC [ 1 ; 3 A), and
// Alt+key sent as ESC followed by the key. A lone Escape cannot be told from
// the start of a sequence by its bytes alone: the decoder holds it until the
// caller reports that the terminal sent nothing more for a short while
// (`timeout`). Unknown sequences are swallowed whole and give nothing; the
// decoder never holds more than a few dozen bytes.
//
// Cursor-block keys come out as extended keys with flag 128 (the separate
// cursor block of a PC keyboard). Alt+letter gives character 0, the letter's
// scan code and flag 8; a capital letter after ESC adds flag 64 (CapsLock),
// since a terminal cannot say which shift state made it. Shift, Ctrl and Alt
// on F1 to F10 give the PC's own scan codes for those (84, 94, 104 and up)
// together with the shift flags.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/key_event.h"

namespace console {

class KeyDecoder {
 public:
  // Takes one byte; completed key events are appended to `out`.
  void feed(std::uint8_t byte, std::vector<KeyEvent>& out);
  void feed(std::string_view bytes, std::vector<KeyEvent>& out) {
    for (unsigned char b : bytes) feed(b, out);
  }
  // True while an unfinished sequence is held, so the reader knows to wait
  // the short Escape time before calling `timeout`.
  bool pending() const { return state_ != State::ground; }
  // Nothing more came: a held ESC is the Escape key, ESC [ and ESC O are
  // Alt+[ and Alt+O, any other unfinished sequence is dropped.
  void timeout(std::vector<KeyEvent>& out);

  static constexpr std::size_t kMaxSequence = 32;

 private:
  enum class State { ground, escape, ss3, csi, csi_linux, csi_ignore, utf8 };

  void ground(std::uint8_t byte, std::vector<KeyEvent>& out);
  void finish_csi(std::uint8_t final_byte, std::vector<KeyEvent>& out);
  void finish_ss3(std::uint8_t final_byte, std::vector<KeyEvent>& out);
  void reset() {
    state_ = State::ground;
    params_.clear();
  }
  // Keeps a parameter byte; a sequence longer than kMaxSequence is read to
  // its end and dropped.
  void add_param(std::uint8_t byte) {
    if (params_.size() >= kMaxSequence) {
      state_ = State::csi_ignore;
      params_.clear();
    } else {
      params_.push_back(static_cast<char>(byte));
    }
  }

  State state_ = State::ground;
  std::string params_;    // parameter bytes of the CSI or SS3 sequence being read
  char32_t utf8_cp_ = 0;  // the code point being assembled
  int utf8_left_ = 0;     // continuation bytes still expected
};

}  // namespace console
