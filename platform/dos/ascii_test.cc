#include "platform/dos/ascii.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(Ascii, OnlyAToZChange) {
  EXPECT_EQ(ascii_upper("pkz110.zip ~!@{}`"), "PKZ110.ZIP ~!@{}`");
  // CP437 letters (a-umlaut 132, e-acute 130) and the bytes next to a and z.
  EXPECT_EQ(ascii_upper("\x84\x82`{"), "\x84\x82`{");
  EXPECT_EQ(ascii_upper('q'), 'Q');
  EXPECT_EQ(ascii_upper('\xe1'), '\xe1');
  EXPECT_TRUE(same_ignoring_case("Viewcomp.Bat", "VIEWCOMP.BAT"));
  EXPECT_FALSE(same_ignoring_case("\x84", "\x8e"));  // a-umlaut is not A-umlaut to DOS here
  EXPECT_FALSE(same_ignoring_case("A.ZIP", "A.ZI"));
}

// The bytes a terminal takes as controls: C0, DEL and the 8-bit C1 range
// (155 is ESC [ to a terminal that reads 8-bit controls); from 160 on the
// code page's letters and graphics are text. The host's own names keep
// the CP437 letters from 128 (a board called "Caf\x82"); fields anyone
// may write lose the C1 range too.
TEST(Ascii, ControlsAreShownAsTheGivenCharacter) {
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(is_control(static_cast<char>(c)), c < 32 || c == 127) << c;
    EXPECT_EQ(is_terminal_control(static_cast<char>(c)), c < 32 || (c >= 127 && c < 160)) << c;
  }
  EXPECT_EQ(terminal_controls_shown_as("A\x1b[2J\r\n\x7f\x9b"
                                       "5m\x9d"
                                       "0;T\x07 \xa4\xb0 ok"),
            "A_[2J____5m_0;T_ \xa4\xb0 ok");
  EXPECT_EQ(terminal_controls_shown_as("\x85\x80", '.'), "..");
  EXPECT_EQ(controls_shown_as("Caf\x82\x1b[2J\r\x7f \x9b ok"), "Caf\x82_[2J__ \x9b ok");
}

}  // namespace
}  // namespace dos
