/*
 * Checks the day conversions against fixed texts, against the standard library's calendar and at
 * both ends of the 32-bit range, then tries the parser on valid and malformed texts.
 */
#include "shared/day_count.h"

#include <gtest/gtest.h>

#include <chrono>

namespace shared {
namespace {

TEST(DayToDate, KnownDays) {
  struct Case {
    std::int32_t day;
    const char* text;
  };
  // 1600 is a leap year, so day 59 (31 + 28) is 29 February and day 365 is still in that year.
  // Adding 146097, the days in 400 years, gives the same dates in 2000.
  const Case cases[] = {
      {0, "01-01-1600"},      {1, "01-02-1600"},           {59, "02-29-1600"},
      {60, "03-01-1600"},     {365, "12-31-1600"},         {142810, "01-01-1991"},
      {146097, "01-01-2000"}, {146097 + 59, "02-29-2000"},
  };
  for (const Case& c : cases) EXPECT_EQ(day_to_date(c.day), c.text) << c.day;
}

TEST(DayToDate, AgreesWithTheStandardCalendarFrom1600To2400) {
  using namespace std::chrono;
  const sys_days origin{year{1600} / January / 1};
  const sys_days last{year{2400} / December / 31};
  std::int32_t day = 0;
  // Both counters advance together, so one skipped or repeated day fails at once, and ASSERT stops
  // there instead of repeating the failure for every later day.
  for (sys_days d = origin; d <= last; d += days{1}, ++day) {
    const year_month_day ymd{d};
    const CalendarDate got = day_to_calendar(day);
    ASSERT_EQ(got.year, static_cast<int>(ymd.year())) << day;
    ASSERT_EQ(got.month, static_cast<int>(static_cast<unsigned>(ymd.month()))) << day;
    ASSERT_EQ(got.day, static_cast<int>(static_cast<unsigned>(ymd.day()))) << day;
    ASSERT_EQ(date_to_day(got), day);
  }
}

TEST(DayToDate, ExtremeCountsGiveATextWithoutFault) {
  // Hostile files may hold any 32-bit value; the conversion stays defined.
  EXPECT_FALSE(day_to_date(INT32_MAX).empty());
  EXPECT_FALSE(day_to_date(INT32_MIN).empty());
  EXPECT_EQ(day_to_date(-1), "12-31-1599");
}

TEST(ParseDate, AcceptsClockDatesOnly) {
  auto d = parse_date("12-31-1991");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->year, 1991);
  EXPECT_EQ(d->month, 12);
  EXPECT_EQ(d->day, 31);
  // 142810 is 1 January 1991, and 31 December of a common year comes 364 days later.
  EXPECT_EQ(date_to_day(*d), 142810 + 364);
  for (const char* bad : {"", "1-1-1991", "13-01-1991", "02-30-1991", "02-29-1900", "aa-bb-cccc",
                          "01/01/1991", "01-01-19x1"}) {
    EXPECT_FALSE(parse_date(bad).has_value()) << bad;
  }
  EXPECT_TRUE(parse_date("02-29-2000").has_value());
}

}  // namespace
}  // namespace shared
