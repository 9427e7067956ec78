#pragma once
// Local key events as the PC keyboard BIOS reports them, and the keyboard
// interface the door and the installer read them through.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// PC shift-state flags, as the sysop traps match them.
inline constexpr std::uint8_t kFlagShift = 2;
inline constexpr std::uint8_t kFlagCtrl = 4;
inline constexpr std::uint8_t kFlagAlt = 8;
inline constexpr std::uint8_t kFlagNumLock = 32;
inline constexpr std::uint8_t kFlagCapsLock = 64;
inline constexpr std::uint8_t kFlagExtended = 128;  // a key of the separate cursor block

// PC scan codes the door and the installer name.
namespace scan {
inline constexpr std::uint8_t kEscape = 1;
inline constexpr std::uint8_t kBackspace = 14;
inline constexpr std::uint8_t kTab = 15;
inline constexpr std::uint8_t kEnter = 28;
inline constexpr std::uint8_t kSpace = 57;
inline constexpr std::uint8_t kF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kShiftF1 = 84;  // Shift+F1..F10: 84 to 93
inline constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl+F1..F10: 94 to 103
inline constexpr std::uint8_t kAltF1 = 104;   // Alt+F1..F10: 104 to 113
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
}  // namespace scan

// One key press. `ch` is the character the BIOS would give (0 for an
// extended key: function keys, cursor keys, Alt+letter), `scan` the PC scan
// code, `flags` the shift state (the k*Flag values above).
struct KeyEvent {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  std::uint8_t flags = 0;

  bool extended() const { return ch == 0; }
  // The key as a BASIC INKEY$ text: one character, or character 0 and the
  // scan code for an extended key.
  std::string text() const;
  bool operator==(const KeyEvent&) const = default;
};

// The event for an ordinary character typed on the main block (its PC scan
// code where one is known, flags 0; DEL becomes back-space).
KeyEvent char_key(std::uint8_t ch);
// The event for an extended key (character 0).
constexpr KeyEvent extended_key(std::uint8_t scan_code, std::uint8_t flags = 0) {
  return KeyEvent{0, scan_code, flags};
}

// The sysop's keyboard. Abstract so that tests can script it.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key when one is ready; never blocks for longer than the short
  // time that tells a lone Escape from the start of a key sequence.
  virtual std::optional<KeyEvent> poll() = 0;
  // A descriptor that becomes readable when poll() may have a key, or -1
  // when there is nothing to wait on (a scripted or absent keyboard).
  virtual int wait_fd() const { return -1; }
  // True once taking keys has failed for good (the terminal hung up or its
  // input ended): no key will ever come. An absent keyboard has not failed.
  virtual bool gone() const { return false; }
};

// No keyboard at all (a headless node): never a key.
class NoKeyboard : public Keyboard {
 public:
  std::optional<KeyEvent> poll() override { return std::nullopt; }
};

// A keyboard that hands out scripted keys in order; poll() gives nothing once
// they are used up.
class MemoryKeyboard : public Keyboard {
 public:
  MemoryKeyboard() = default;
  explicit MemoryKeyboard(std::vector<KeyEvent> keys) : keys_(keys.begin(), keys.end()) {}
  void push(KeyEvent k) { keys_.push_back(k); }
  // Each byte as an ordinary character key.
  void type(std::string_view text);
  std::optional<KeyEvent> poll() override;
  std::size_t pending() const { return keys_.size(); }
  // From now on the keyboard has failed (gone()), once the keys still held
  // are taken.
  void hang_up() { hung_up_ = true; }
  bool gone() const override { return hung_up_ && keys_.empty(); }

 private:
  std::deque<KeyEvent> keys_;
  bool hung_up_ = false;
};

}  // namespace console
