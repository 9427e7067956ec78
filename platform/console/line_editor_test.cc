/*
 * Drives the line editor with scripted keystrokes against an in-memory screen, then checks both
 * what it returns and what it leaves on the screen. Keys come through the EditorInput interface,
 * so no terminal is needed, and a script that runs out plays a keyboard that is gone. Screen rows
 * and columns count from 1 while row_text strings are indexed from 0, so column 27 is offset 26 in
 * the expectations.
 */
#include "platform/console/line_editor.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/console/line_editor_fake.h"

namespace console {
namespace {

// Three different values, so a cell's attribute alone tells whether it was drawn as prompt, text
// or control.
constexpr FieldAttrs kAttrs{pc_attr(0x31), pc_attr(0x4B), pc_attr(0x4C)};

// The field holds 10 characters, so the last two of the twelve digits are dropped. Both 8 and 0x7F
// rub out to the left: abx loses x, c is added and lost again, and d makes abd.
TEST(LineEditor, EditsATextField) {
  struct Case {
    const char* name;
    std::string keys;
    bool capitals;
    std::string refused;
    std::string text;
    FieldEnd end;
  } cases[] = {
      {"typed and entered", "c:\\work\r", false, "", "c:\\work", FieldEnd::kEnter},
      {"capitals", "c:\\bbs\\myf\r", true, "", "C:\\BBS\\MYF", FieldEnd::kEnter},
      {"back-space and delete",
       "abx\bc\x7f"
       "d\r",
       false, "", "abd", FieldEnd::kEnter},
      {"back-space on empty", "\b\b\x7fz\r", false, "", "z", FieldEnd::kEnter},
      {"full field", "123456789012\r", false, "", "1234567890", FieldEnd::kEnter},
      {"other keys ignored", std::string("a\0\x01\tb\x80\xe1\r", 8), false, "", "ab",
       FieldEnd::kEnter},
      {"refused characters", "555,1234\r", false, ",", "5551234", FieldEnd::kEnter},
      {"escape keeps the text",
       "ab\x1b"
       "cd\r",
       true, "", "AB", FieldEnd::kEscape},
      {"keyboard gone", "ab", false, "", "ab", FieldEnd::kClosed},
  };
  for (const Case& c : cases) {
    Screen screen;
    ScriptedKeys keys(c.keys);
    LineEditor editor(screen, keys);
    editor.set_capitals(c.capitals);
    editor.set_refused(c.refused);
    FieldResult r = editor.read_text(12, 12, " Path : ", 10, kAttrs);
    EXPECT_EQ(r.text, c.text) << c.name;
    EXPECT_EQ(r.end, c.end) << c.name;
    // Escape ends the read with cd and Enter still in the script, so the leftover count is checked
    // for Enter alone.
    if (c.end == FieldEnd::kEnter) {
      EXPECT_EQ(keys.left(), 0u) << c.name;  // nothing read past Enter
    }
  }
}

// The nine-character prompt fills columns 27 to 35 and the six-character field 36 to 41. Column
// 42, just past it, must keep a blank cell's attribute.
TEST(LineEditor, ShowsPromptTextAndFieldInTheirAttributes) {
  Screen screen;
  screen.show_cursor(false);
  ScriptedKeys keys("abc\b\r");
  LineEditor editor(screen, keys);
  editor.set_capitals(true);
  editor.read_text(12, 27, " BBS # : ", 6, kAttrs);
  EXPECT_EQ(screen.row_text(12).substr(26, 15), " BBS # : AB    ");
  EXPECT_EQ(screen.cell(12, 27).attr, kAttrs.prompt);
  EXPECT_EQ(screen.cell(12, 36).attr, kAttrs.text);
  EXPECT_EQ(screen.cell(12, 37).attr, kAttrs.text);
  // The rubbed-out C and the rest of the field are in the control attribute.
  EXPECT_EQ(screen.cell(12, 38).attr, kAttrs.control);
  EXPECT_EQ(screen.cell(12, 41).attr, kAttrs.control);
  EXPECT_EQ(screen.cell(12, 42).attr, Cell{}.attr);
  EXPECT_EQ(screen.col(), 38);
  EXPECT_FALSE(screen.cursor_visible());  // as it was found
}

class WatchingKeys : public EditorInput {
 public:
  WatchingKeys(Screen& screen, std::string keys) : screen_(screen), keys_(std::move(keys)) {}
  std::optional<int> read_key() override {
    // One wait with a hidden cursor leaves this false for good. The look comes before the
    // end-of-keys check, so a wait that yields nothing counts too.
    visible_while_waiting = visible_while_waiting && screen_.cursor_visible();
    if (next_ >= keys_.size()) return std::nullopt;
    return static_cast<unsigned char>(keys_[next_++]);
  }
  bool visible_while_waiting = true;

 private:
  Screen& screen_;
  std::string keys_;
  std::size_t next_ = 0;
};

TEST(LineEditor, ShowsTheCursorWhileEditing) {
  Screen screen;
  screen.show_cursor(false);
  WatchingKeys keys(screen, "ab\r");
  LineEditor editor(screen, keys);
  editor.read_text(5, 1, "> ", 10, kAttrs);
  EXPECT_TRUE(keys.visible_while_waiting);
  EXPECT_FALSE(screen.cursor_visible());
}

// Enter and Escape do not end this read as they do a text field: the first script is passed over
// until m, which matches the set as M.
TEST(LineEditor, ReadsOneCharacterFromASet) {
  struct Case {
    std::string keys;
    bool show;
    std::optional<char> got;
  } cases[] = {
      {"19\r\x1b\b m", true, 'M'},
      {std::string("\0Q", 2), true, 'Q'},
      {"z", false, 'Z'},
      {"12\r", true, std::nullopt},
  };
  for (const Case& c : cases) {
    Screen screen;
    ScriptedKeys keys(c.keys);
    LineEditor editor(screen, keys);
    editor.set_show_accepted(c.show);
    std::optional<char> got =
        editor.read_char(12, 27, " MyFile Area : ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", pc_attr(0x4B));
    EXPECT_EQ(got, c.got) << c.keys;
    EXPECT_EQ(screen.row_text(12).substr(26, 15), " MyFile Area : ");
    // The prompt's 15 characters end at column 41, so an accepted letter is echoed at 42.
    std::uint8_t after = screen.cell(12, 42).ch;
    EXPECT_EQ(after, c.show && c.got ? *c.got : ' ') << c.keys;
  }
}

TEST(LineEditor, RandomKeysStayInsideTheField) {
  std::mt19937 random(1234);
  for (int run = 0; run < 300; ++run) {
    Screen screen;
    std::string keys;
    int n = static_cast<int>(random() % 80);
    for (int i = 0; i < n; ++i) {
      int k = static_cast<int>(random() % 256);
      // An Enter or Escape in the middle would end the read early; the Enter added after the loop
      // ends it instead.
      if (k != kKeyEnter && k != kKeyEscape) keys.push_back(static_cast<char>(k));
    }
    keys.push_back('\r');
    ScriptedKeys input(keys);
    LineEditor editor(screen, input);
    editor.set_capitals(true);
    editor.set_refused(",");
    int length = static_cast<int>(random() % 20);
    FieldResult r = editor.read_text(12, 70, " P : ", length, kAttrs);
    ASSERT_LE(static_cast<int>(r.text.size()), length);
    for (char ch : r.text) {
      ASSERT_TRUE(ch >= 32 && ch <= 126 && ch != ',' && !(ch >= 'a' && ch <= 'z')) << int(ch);
    }
    // The prompt takes columns 70 to 74, which leaves six cells for a field of up to 19. Longer
    // text is returned whole but shown only in its first six characters, and the blank rows around
    // it prove that nothing wrapped.
    EXPECT_EQ(screen.row_text(12).substr(74, r.text.size()), r.text.substr(0, 6));
    for (int row : {11, 13}) EXPECT_EQ(screen.row_text(row), std::string(80, ' '));
  }
}

}  // namespace
}  // namespace console
