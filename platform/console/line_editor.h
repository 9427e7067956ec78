#pragma once
// The line editor of the window kit: a text field of a given length read at
// a screen position, and a one-character prompt that accepts only a set of
// characters. Both draw on the screen model and take keys from an
// EditorInput, so that tests drive them with scripted keys.

#include <optional>
#include <string>
#include <string_view>

#include "platform/console/screen.h"

namespace console {

// Keys as the editor sees them.
class EditorInput {
 public:
  virtual ~EditorInput() = default;
  // Waits for the next key and returns its character code (1 to 255; 0 for a
  // key that has no character, such as an arrow or a function key), or
  // nullopt when the keyboard is gone (the terminal closed) and no key will
  // ever come. The real input shows the screen before it waits.
  virtual std::optional<int> read_key() = 0;
};

inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyDelete = 127;  // what most terminals send for back-space

struct FieldAttrs {
  Attr prompt = pc_attr(0x07);   // the prompt text
  Attr text = pc_attr(0x07);     // the typed text
  Attr control = pc_attr(0x07);  // the unfilled rest of the field
};

enum class FieldEnd {
  kEnter,   // Enter ended the edit
  kEscape,  // Esc ended the edit; the text stays as it was typed
  kClosed,  // the keyboard went away
};

struct FieldResult {
  std::string text;
  FieldEnd end = FieldEnd::kEnter;
};

class LineEditor {
 public:
  LineEditor(Screen& screen, EditorInput& input) : screen_(screen), input_(input) {}

  // From now on, letters typed into a text field become capitals.
  void set_capitals(bool on) { capitals_ = on; }
  // Whether read_char shows the accepted character after its prompt.
  void set_show_accepted(bool on) { show_accepted_ = on; }
  // Characters a text field refuses, as if the key had not been pressed.
  void set_refused(std::string_view chars) { refused_ = chars; }

  // Writes `prompt` at the screen position, then a field of `length` cells
  // right after it, and edits it starting empty: printable characters (32 to
  // 126) are added while there is room, back-space (8 or 127) rubs out the
  // last one, Enter or Esc ends; every other key is ignored. The cursor is
  // shown at the edit position while editing and left as it was found.
  FieldResult read_text(int row, int col, std::string_view prompt, int length, FieldAttrs attrs);

  // Writes `prompt` at the screen position and waits for a key that, turned
  // into a capital, is one of `allowed`; other keys are ignored. The accepted
  // character is shown after the prompt (in `attr`) when the switch is on.
  // Returns nullopt when the keyboard went away first.
  std::optional<char> read_char(int row, int col, std::string_view prompt, std::string_view allowed,
                                Attr attr);

 private:
  void draw_field(int row, int col, const std::string& text, int length, FieldAttrs attrs);

  Screen& screen_;
  EditorInput& input_;
  bool capitals_ = false;
  bool show_accepted_ = true;
  std::string refused_;
};

}  // namespace console
