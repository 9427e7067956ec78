/*
 * Runs two blocking prompts over a screen and a key source that the editor only refers to, so both
 * must outlive it. Each draws its prompt, then loops on read_key until a key ends it or the
 * keyboard is gone. The text field repaints itself through draw_field after each edit, so the
 * screen always follows the text held in the result.
 */
#include "platform/console/line_editor.h"

#include <algorithm>

#include "platform/dos/ascii.h"

namespace console {
namespace {

char capital(int key) { return dos::ascii_upper(static_cast<char>(key)); }

}  // namespace

void LineEditor::draw_field(int row, int col, const std::string& text, int length,
                            FieldAttrs attrs) {
  screen_.put(row, col, text, attrs.text);
  // Painting the unfilled cells again is what erases a rubbed-out character: with length 8 and
  // text "ABC", five blanks follow the C.
  int rest = length - static_cast<int>(text.size());
  if (rest > 0)
    screen_.put(row, col + static_cast<int>(text.size()), std::string(rest, ' '), attrs.control);
  // A field that reaches the right edge would put the cursor past the last column, so it is held
  // at kCols.
  screen_.move_to(row, std::min(col + static_cast<int>(text.size()), Screen::kCols));
}

FieldResult LineEditor::read_text(int row, int col, std::string_view prompt, int length,
                                  FieldAttrs attrs) {
  // A negative length becomes 0, a field that accepts no characters but still ends on Enter or
  // Esc.
  length = std::max(length, 0);
  bool was_visible = screen_.cursor_visible();
  screen_.put(row, col, prompt, attrs.prompt);
  int field_col = col + static_cast<int>(prompt.size());
  FieldResult result;
  draw_field(row, field_col, result.text, length, attrs);
  screen_.show_cursor(true);
  for (;;) {
    std::optional<int> key = input_.read_key();
    if (!key) {
      // Text typed before the keyboard went away stays in the result.
      result.end = FieldEnd::kClosed;
      break;
    }
    if (*key == kKeyEnter) break;
    if (*key == kKeyEscape) {
      result.end = FieldEnd::kEscape;
      break;
    }
    if (*key == kKeyBackspace || *key == kKeyDelete) {
      if (!result.text.empty()) result.text.pop_back();
    } else if (*key >= 32 && *key <= 126) {
      char ch = capitals_ ? capital(*key) : static_cast<char>(*key);
      // Tested after capitalising, so with capitals on a refused letter must be listed as a
      // capital.
      if (refused_.find(ch) != std::string::npos) continue;
      if (static_cast<int>(result.text.size()) >= length) continue;
      result.text.push_back(ch);
    } else {
      continue;
    }
    draw_field(row, field_col, result.text, length, attrs);
  }
  // Each way out of the loop is a break, so the cursor setting is restored on all of them.
  screen_.show_cursor(was_visible);
  return result;
}

std::optional<char> LineEditor::read_char(int row, int col, std::string_view prompt,
                                          std::string_view allowed, Attr attr) {
  screen_.put(row, col, prompt, attr);
  int answer_col = col + static_cast<int>(prompt.size());
  screen_.move_to(row, std::min(answer_col, Screen::kCols));
  for (;;) {
    std::optional<int> key = input_.read_key();
    if (!key) return std::nullopt;
    // Skips keys without a character, and keeps the value within a byte before it is narrowed to
    // char.
    if (*key < 1 || *key > 255) continue;
    char ch = capital(*key);
    // The key is already a capital here, so a lowercase letter in `allowed` can never match.
    if (allowed.find(ch) == std::string_view::npos) continue;
    if (show_accepted_) {
      screen_.put(row, answer_col, std::string_view(&ch, 1), attr);
      screen_.move_to(row, std::min(answer_col + 1, Screen::kCols));
    }
    return ch;
  }
}

}  // namespace console
