#include "platform/console/line_editor_keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/console/tty_keyboard.h"

namespace console {
namespace {

// A pseudo-terminal whose slave end is raw and never blocks a read, as the
// sysop's keyboard is read.
bool open_raw_pty(int& master, int& slave) {
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
  termios t{};
  if (tcgetattr(slave, &t) != 0) return false;
  cfmakeraw(&t);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return tcsetattr(slave, TCSANOW, &t) == 0;
}

TEST(KeyboardEditorInput, HandsOutCharactersUntilTheKeysRunOut) {
  MemoryKeyboard keyboard;
  keyboard.type("a\r");
  keyboard.push(extended_key(scan::kLeft));
  keyboard.type("\x1b");
  int shown = 0;
  KeyboardEditorInput input(keyboard, [&] { ++shown; });
  EXPECT_EQ(input.read_key(), 'a');
  EXPECT_EQ(input.read_key(), 13);
  EXPECT_EQ(input.read_key(), 0);
  EXPECT_EQ(input.read_key(), 27);
  EXPECT_EQ(shown, 0);  // keys were waiting; nothing to show yet
  EXPECT_EQ(input.read_key(), std::nullopt);
  EXPECT_EQ(shown, 1);  // shown once before finding no more keys
}

TEST(KeyboardEditorInput, CtrlCBreaksOff) {
  MemoryKeyboard keyboard;
  keyboard.type("x\x03y");
  KeyboardEditorInput input(keyboard, nullptr);
  EXPECT_EQ(input.read_key(), 'x');
  EXPECT_EQ(input.read_key(), std::nullopt);
}

TEST(KeyboardEditorInput, ATerminalThatHangsUpEndsTheInput) {
  int master = -1, slave = -1;
  ASSERT_TRUE(open_raw_pty(master, slave));
  TtyKeyboard keyboard(slave);
  int shown = 0;
  KeyboardEditorInput input(keyboard, [&] { ++shown; });
  ASSERT_EQ(write(master, "m\r", 2), 2);
  EXPECT_EQ(input.read_key(), 'm');
  EXPECT_EQ(input.read_key(), 13);
  close(master);
  EXPECT_EQ(input.read_key(), std::nullopt);
  EXPECT_GE(shown, 1);
  close(slave);
}

// Keys the PC character set cannot show (typographic quotes, one at a time,
// as typed or pasted) give no key, but the terminal is still there: the
// next real key still comes.
TEST(KeyboardEditorInput, CharactersThePcCannotShowAreWaitedPast) {
  int master = -1, slave = -1;
  ASSERT_TRUE(open_raw_pty(master, slave));
  TtyKeyboard keyboard(slave);
  // The input shows its state each time before it waits: each quote goes
  // once the input waits again after the one before, so each is a wakeup of
  // its own however busy the machine (many at once would be one).
  std::atomic<int> waits{0};
  std::atomic<bool> done{false};
  KeyboardEditorInput input(keyboard, [&waits] { ++waits; });
  std::thread typist([master, &waits, &done] {
    for (int i = 0; i <= 200; ++i) {
      while (!done && waits <= i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (done) return;
      const char* text = i < 200 ? "\u201c" : "x";
      const ssize_t size = i < 200 ? 3 : 1;
      if (write(master, text, size) != size) return;
    }
  });
  const std::optional<int> key = input.read_key();
  done = true;
  typist.join();
  EXPECT_EQ(key, 'x');
  close(master);
  close(slave);
}

}  // namespace
}  // namespace console
