#pragma once
// The line editor's keys taken from a real keyboard: the screen is shown
// before each wait, and a keyboard that hangs up, or a Ctrl+C (the PC's
// Ctrl+Break), ends the input.

#include <functional>
#include <optional>

#include "platform/console/key_event.h"
#include "platform/console/line_editor.h"

namespace console {

class KeyboardEditorInput : public EditorInput {
 public:
  // `show` brings the sysop's terminal up to date with the screen model; it
  // runs before every wait for a key.
  KeyboardEditorInput(Keyboard& keyboard, std::function<void()> show)
      : keyboard_(keyboard), show_(std::move(show)) {}

  // The key's character (0 for an extended key). Nullopt for Ctrl+C, and
  // when the keyboard has no more keys: a scripted one used up, none at all,
  // or a terminal that hung up (the keyboard is gone). Input that gives no
  // key (characters the PC cannot show) is waited past.
  std::optional<int> read_key() override;

  static constexpr int kBreakKey = 3;  // Ctrl+C

 private:
  Keyboard& keyboard_;
  std::function<void()> show_;
};

}  // namespace console
