#include "platform/dos/clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace dos {
namespace {

// True when `text` has the shape of `form`, where '9' stands for a digit.
bool shaped(const std::string& text, const std::string& form) {
  if (text.size() != form.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (form[i] == '9' ? !digit : text[i] != form[i]) return false;
  }
  return true;
}

TEST(FakeClockTest, DateAndTimeMoveOnPastMidnight) {
  FakeClock c(86400 - 1.5, "12-31-1991");
  EXPECT_EQ(c.date_text(), "12-31-1991");
  EXPECT_EQ(c.time_text(), "23:59:58");
  c.advance(2);
  EXPECT_DOUBLE_EQ(c.seconds(), 86400.5);  // the count goes on past midnight
  EXPECT_EQ(c.date_text(), "01-01-1992");
  EXPECT_EQ(c.time_text(), "00:00:00");
  c.advance(86400 * 59 + 3600 * 13 + 62);
  EXPECT_EQ(c.date_text(), "02-29-1992");  // a leap year
  EXPECT_EQ(c.time_text(), "13:01:02");
  EXPECT_THROW(FakeClock(0, "1991-03-15"), std::invalid_argument);
}

TEST(SystemClockTest, CountsFromTheMidnightOfItsStart) {
  SystemClock c;
  double s = c.seconds();
  EXPECT_GE(s, 0);
  EXPECT_LT(s, 2 * 86400.0);
  EXPECT_TRUE(shaped(c.date_text(), "99-99-9999")) << c.date_text();
  std::string t = c.time_text();
  ASSERT_TRUE(shaped(t, "99:99:99")) << t;
  // The time of day agrees with the seconds (within a minute, across a tick).
  int tod =
      std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 + std::stoi(t.substr(6));
  double mod = s - 86400.0 * static_cast<int>(s / 86400);
  EXPECT_NEAR(mod, tod, 60);
}

}  // namespace
}  // namespace dos

namespace dos {
namespace {

// Sets TZ so that local time is UTC + `offset` seconds.
void set_offset(long offset) {
  long a = offset < 0 ? -offset : offset;
  char tz[64];
  std::snprintf(tz, sizeof tz, "TST%c%ld:%02ld:%02ld", offset < 0 ? '+' : '-', a / 3600,
                a / 60 % 60, a % 60);
  ::setenv("TZ", tz, 1);
  ::tzset();
}

TEST(SystemClockTest, KeepsCountingPastMidnight) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  // A zone where it is now 23:59:50, then one 20 seconds ahead of it: the
  // clock sees local midnight pass.
  long utc = static_cast<long>(std::time(nullptr) % 86400);
  long offset = ((86400 - 10 - utc) % 86400 + 86400) % 86400;
  if (offset > 43200) offset -= 86400;
  set_offset(offset);
  SystemClock c;
  double before = c.seconds();
  std::string day1 = c.date_text();
  set_offset(offset + 20);
  double after = c.seconds();
  std::string day2 = c.date_text();
  std::string t = c.time_text();
  if (old) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  EXPECT_NEAR(before, 86390, 3);
  EXPECT_NEAR(after, 86410, 3);
  EXPECT_NE(day1, day2);
  EXPECT_EQ(t.substr(0, 6), "00:00:");
}

}  // namespace
}  // namespace dos
