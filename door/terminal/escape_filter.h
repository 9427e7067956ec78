#pragma once
// The caller's escape sequences, byte by byte: a terminal's function and
// cursor keys send ESC and a few more bytes, which the line may deliver one
// at a time. Escape is never a key of the door, and neither is the rest of
// its sequence: without this, F2 ("ESC O Q") split by a slow line would
// arrive as the command Q.

namespace door {

class EscapeFilter {
 public:
  // How long a sequence's next byte may take after the one before: a slow
  // line (300 bits a second is 33 ms a byte; a telnet link that splits a
  // key's bytes over packets adds a round trip) stays well inside half a
  // second, and a caller's own Escape and next key are further apart.
  static constexpr double kByteGap = 0.5;
  // The most bytes taken as one sequence, so a caller who sends ESC and a
  // stream of digits is not ignored for ever.
  static constexpr int kMostBytes = 32;

  // Takes the caller's next byte, arrived at `now` (seconds). True when it
  // is ESC or belongs to the escape sequence it starts, and is to be
  // dropped: after ESC, "[" (a control sequence: parameter and intermediate
  // bytes, then a final byte "@" to "~"), "O" (one more byte), or any other
  // one byte (Alt and a key). A byte later than kByteGap after the one
  // before it, or one that cannot be part of the sequence (a control byte
  // inside a control sequence), ends the sequence and is a key again.
  bool drops(char byte, double now);

  // Whether a sequence is under way (its next byte is still awaited).
  bool in_sequence(double now) const { return state_ != State::none && now <= deadline_; }

 private:
  enum class State { none, escape, control, one_more };
  State state_ = State::none;
  double deadline_ = 0;
  int bytes_ = 0;
};

}  // namespace door
