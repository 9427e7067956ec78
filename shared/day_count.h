#pragma once
// The host BBS's dates: a day count since 1 January 1600 (day 0) of the
// Gregorian calendar, shown and compared as mm-dd-yyyy texts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shared {

struct CalendarDate {
  int year = 1600;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

// The calendar date of a day count, by the day-number-to-date conversion of
// ACM algorithm 199 applied to day + 584329. Defined for every 32-bit value;
// counts before 1600 give the proleptic Gregorian date.
CalendarDate day_to_calendar(std::int32_t day);

// The date text mm-dd-yyyy: month and day with two digits, the year in
// decimal without leading zeros.
std::string day_to_date(std::int32_t day);

// The inverse of day_to_calendar for a valid date (the builder's direction).
std::int64_t date_to_day(const CalendarDate& date);

// Parses mm-dd-yyyy (as the DOS clock gives it); nothing when the text is
// not a valid date.
std::optional<CalendarDate> parse_date(std::string_view text);

}  // namespace shared
