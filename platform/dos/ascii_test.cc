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

// The bytes a terminal takes as controls: C0 and DEL everywhere; in fields
// anyone may write, also the 8-bit introducers of a sequence or string (155
// is ESC [ to a terminal that reads 8-bit controls). The CP437 letters of
// 128 to 159 stay (a board called "Caf\x82", a price in \x9c).
TEST(Ascii, ControlsAreShownAsTheGivenCharacter) {
  const std::string introducers = "\x90\x98\x9b\x9d\x9e\x9f";
  for (int c = 0; c < 256; ++c) {
    const bool control = c < 32 || c == 127;
    EXPECT_EQ(is_control(static_cast<char>(c)), control) << c;
    EXPECT_EQ(is_terminal_control(static_cast<char>(c)),
              control || introducers.find(static_cast<char>(c)) != std::string::npos)
        << c;
  }
  EXPECT_EQ(terminal_controls_shown_as("A\x1b[2J\r\n\x7f\x9b"
                                       "5m\x9d"
                                       "0;T\x07 \xa4\xb0 ok \x90q\x9c"),
            "A_[2J____5m_0;T_ \xa4\xb0 ok _q\x9c");
  EXPECT_EQ(terminal_controls_shown_as("Caf\x82 \x81\x9c", '.'), "Caf\x82 \x81\x9c");
  EXPECT_EQ(controls_shown_as("Caf\x82\x1b[2J\r\x7f \x9b ok"), "Caf\x82_[2J__ \x9b ok");
}

}  // namespace
}  // namespace dos
