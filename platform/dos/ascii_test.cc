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

}  // namespace
}  // namespace dos
