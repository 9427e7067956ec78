/*
 * Drops a caller's escape sequences with a small state machine that keeps its place between calls,
 * so a sequence split across reads still vanishes whole.
 */
#include "door/terminal/escape_filter.h"

namespace door {

namespace {

constexpr char kEscape = '\x1b';

bool parameter_or_intermediate(unsigned char c) { return c >= 0x20 && c <= 0x3f; }
bool final_byte(unsigned char c) { return c >= 0x40 && c <= 0x7e; }

}  // namespace

bool EscapeFilter::drops(char byte, double now) {
  // After 32 dropped bytes, or a gap over half a second, this byte is judged afresh.
  if (!in_sequence(now) || bytes_ >= kMostBytes) state_ = State::none;
  if (byte == kEscape) {
    state_ = State::escape;
    bytes_ = 1;
    deadline_ = now + kByteGap;
    return true;
  }
  const auto c = static_cast<unsigned char>(byte);
  State next = State::none;
  switch (state_) {
    case State::none:
      return false;
    case State::escape:
      next = byte == '[' ? State::control : byte == 'O' ? State::one_more : State::none;
      break;
    case State::control:
      if (parameter_or_intermediate(c)) {
        next = State::control;
      } else if (!final_byte(c)) {
        // This return skips the update below, so the state must be cleared here.
        state_ = State::none;
        return false;
      }
      break;
    case State::one_more:
      break;
  }
  state_ = next;
  ++bytes_;
  deadline_ = now + kByteGap;
  return true;
}

}  // namespace door
