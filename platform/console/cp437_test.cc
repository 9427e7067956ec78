#include "platform/console/cp437.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(Cp437Test, Utf8TextBecomesThePcCodesItCanShow) {
  struct Case {
    std::string utf8, cp437;
  } cases[] = {
      {"My Game v1.2.zip", "My Game v1.2.zip"},
      {"caf\xc3\xa9.zip", "caf\x82.zip"},  // e acute is 130
      {"\xce\xa9mega \xc2\xbd",
       "\xea"
       "mega \xab"},                               // Omega 234, one half 171
      {"\xe6\x97\xa5\xe6\x9c\xac.zip", "??.zip"},  // nothing the PC can show
      {"a\xff"
       "b",
       "a?b"},                  // not UTF-8 at all
      {"\xc0\xaf", "??"},       // an overlong "/"
      {"\xed\xa0\x80", "???"},  // a surrogate
      {"end\xc3", "end?"},      // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_to_cp437(c.utf8), c.cp437) << c.utf8;
  EXPECT_EQ(utf8_to_cp437("\xe6\x97\xa5", '_'), "_");
}

}  // namespace
}  // namespace console
