/*
 * Checks the parser, the formatter and the environment lookup, the last through a variable that
 * the test sets and removes itself.
 */
#include "platform/dos/time_limit.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace dos {
namespace {

TEST(TimeLimit, SecondsAreReadWithTheirFraction) {
  struct Case {
    const char* text;
    std::optional<int> ms;
  } cases[] = {
      {"30", 30000}, {"0.5", 500}, {"2.25", 2250}, {"3600", 3600000}, {"0.0001", 1},
      {"0", {}},     {"3601", {}}, {"-1", {}},     {"", {}},          {"1e3", {}},
      {" 5", {}},    {"5s", {}},   {".", {}},      {"1.2.3", {}},     {"99999999999999999", {}},
  };
  // "1e3" is refused by the character check, though it is a number to from_chars; "3601" passes
  // that check and fails on the range.
  for (const Case& c : cases) EXPECT_EQ(parse_time_limit(c.text), c.ms) << c.text;
}

TEST(TimeLimit, SecondsAsPeopleReadThem) {
  EXPECT_EQ(seconds_text(30000), "30 seconds");
  EXPECT_EQ(seconds_text(1000), "1 second");
  EXPECT_EQ(seconds_text(500), "0.5 seconds");
  EXPECT_EQ(seconds_text(2250), "2.25 seconds");
}

TEST(TimeLimit, TheSettingOrItsDefaultWithAWordOnABadValue) {
  const char* name = "ARKS_TIME_LIMIT_TEST";
  ::unsetenv(name);
  // One string serves all three lookups, so the checks for "" show that an unset or valid setting
  // leaves it untouched.
  std::string warning;
  EXPECT_EQ(time_limit_setting(name, 30000, &warning), 30000);
  EXPECT_EQ(warning, "");
  ::setenv(name, "2", 1);
  EXPECT_EQ(time_limit_setting(name, 30000, &warning), 2000);
  EXPECT_EQ(warning, "");
  ::setenv(name, "soon", 1);
  // The bad value yields the fallback, and the warning names both the refused text and the limit
  // used.
  EXPECT_EQ(time_limit_setting(name, 30000, &warning), 30000);
  EXPECT_EQ(warning,
            "ARKS_TIME_LIMIT_TEST=soon is not a time limit (seconds, over 0 and at most 3600); "
            "30 seconds taken instead");
  ::unsetenv(name);
}

}  // namespace
}  // namespace dos
