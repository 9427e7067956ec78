/*
 * Converts between day counts, calendar dates and their texts using integer arithmetic only. Both
 * directions count years from March, which puts the leap day last, and move January and February
 * to the right year at the end or the start. Parsing is separate and yields a date only when the
 * calendar has that day.
 */
#include "shared/day_count.h"

#include <charconv>

namespace shared {

namespace {

// Whole-number division rounding down. For the non-negative operands of
// every date from 1600 on it is the plain division that drops the fraction;
// for earlier counts it keeps the calendar continuous instead of folding.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // C++ division truncates toward zero: -1 / 4 is 0 with remainder -1, and the correction makes it
  // -1.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

void two_digits(std::string& out, int value) {
  if (value >= 0 && value < 10) out.push_back('0');
  out += std::to_string(value);
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

}  // namespace

CalendarDate day_to_calendar(std::int32_t day) {
  // Widened first, because 4 * j_day would overflow 32 bits for large counts.
  std::int64_t j_day = static_cast<std::int64_t>(day) + 584329;
  std::int64_t t = 4 * j_day - 1;
  // 400 years have 146097 days, so dividing quarter days by that gives whole centuries; j keeps
  // the rest.
  std::int64_t y = floor_div(t, 146097);
  std::int64_t j = t - 146097 * y;
  std::int64_t d1 = floor_div(j, 4);
  j = floor_div(4 * d1 + 3, 1461);
  d1 = 4 * d1 + 3 - 1461 * j;
  d1 = floor_div(d1 + 4, 4);
  std::int64_t m = floor_div(5 * d1 - 3, 153);
  d1 = 5 * d1 - 3 - 153 * m;
  d1 = floor_div(d1 + 5, 5);
  y = 100 * y + j;
  // m counts from March = 0, so 10 and 11 are January and February of the next year. Day 0 arrives
  // here with y = 1599 and m = 10 and becomes January 1600.
  if (m < 10) {
    m += 3;
  } else {
    m -= 9;
    y += 1;
  }
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d1)};
}

std::string day_to_date(std::int32_t day) {
  CalendarDate date = day_to_calendar(day);
  std::string out;
  two_digits(out, date.month);
  out.push_back('-');
  two_digits(out, date.day);
  out.push_back('-');
  out += std::to_string(date.year);
  return out;
}

std::int64_t date_to_day(const CalendarDate& date) {
  // Days from 1 March of year 0 (proleptic), then shifted to 1 January 1600.
  std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  std::int64_t era = floor_div(y, 400);
  std::int64_t yoe = y - era * 400;
  std::int64_t mp = (date.month + 9) % 12;  // March = 0
  // (153 * mp + 2) / 5 is the number of days before the month: 31 for April (mp = 1), 61 for May
  // (mp = 2).
  std::int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  std::int64_t from_march_0 = era * 146097 + doe;
  // 1 January 1600 is day 584328 counted from 1 March of year 0.
  return from_march_0 - 584328;
}

std::optional<CalendarDate> parse_date(std::string_view text) {
  if (text.size() < 10 || text[2] != '-' || text[5] != '-') return std::nullopt;
  auto number = [](std::string_view part, int& value) {
    if (part.empty()) return false;
    // from_chars would accept a minus sign, so anything but digits is refused beforehand.
    for (char c : part) {
      if (c < '0' || c > '9') return false;
    }
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    return ec == std::errc() && end == part.data() + part.size();
  };
  CalendarDate date;
  if (!number(text.substr(0, 2), date.month) || !number(text.substr(3, 2), date.day) ||
      !number(text.substr(6), date.year)) {
    return std::nullopt;
  }
  // The month is checked first because days_in_month uses it as a table index.
  if (date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > days_in_month(date.year, date.month)) {
    return std::nullopt;
  }
  return date;
}

}  // namespace shared
