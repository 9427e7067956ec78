#pragma once
// The sysop's trapped keys: the table of key definitions, which traps are
// on, and the handler hooked to each.
//
// A key event fires a trap when the trap is on and the event's shift flags
// and scan code are exactly the definition's. The terminal (terminal.h)
// checks the local keyboard between printed pieces and inside every key
// wait; a key that fires a trap runs its handler there and is never
// delivered as a key. A key whose trap is off is delivered as an ordinary
// extended key. While one handler runs, trapped keys do not nest: the
// terminal queues them as ordinary keys (the chat reads the keyboard itself).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/console/key_event.h"

namespace door {

struct TrapKey {
  int trap;            // the door's number for the key
  std::uint8_t flags;  // shift flags, matched exactly
  std::uint8_t scan;   // PC scan code
};

// One row per key definition. The built-in keys (F6, F7, F10, keypad up and
// down) are defined with flags 0.
inline constexpr std::array<TrapKey, 15> kTrapKeys{{
    {6, 0, 64},     // F6: local display on/off
    {7, 0, 65},     // F7: chat
    {10, 0, 68},    // F10: sysop closes the door
    {11, 0, 72},    // keypad up: add time
    {14, 0, 80},    // keypad down: take time
    {15, 128, 72},  // extended up
    {16, 160, 72},  // extended up, NumLock
    {17, 128, 80},  // extended down
    {18, 160, 80},  // extended down, NumLock
    {19, 8, 32},    // Alt+D: drop to DOS
    {20, 72, 32},   // Alt+D, CapsLock
    {21, 0, 71},    // keypad Home: switch the status window
    {22, 64, 71},   // keypad Home, CapsLock
    {23, 128, 71},  // extended Home
    {24, 160, 71},  // extended Home, NumLock
}};

class SysopKeys {
 public:
  static constexpr int kMaxTrap = 24;

  void set_on(int trap, bool on);
  bool on(int trap) const;
  // Hooks `handler` to `trap`; an empty function unhooks it. A trap that is
  // on but has no handler still swallows its key.
  void set_handler(int trap, std::function<void()> handler);
  // The trap the key fires, if any.
  std::optional<int> match(const console::KeyEvent& key) const;
  // Runs the trap's handler unless a handler is already running; false when
  // it did not run.
  bool run(int trap);
  bool running() const { return running_; }

 private:
  std::array<bool, kMaxTrap + 1> on_{};
  std::array<std::function<void()>, kMaxTrap + 1> handlers_{};
  bool running_ = false;
};

}  // namespace door
