/*
 * Turns the host's local time, or a number set by a test, into a count of seconds and into date
 * and time text. Both clocks keep the day number of their start and work out dates by converting
 * between day numbers and calendar dates. SystemClock reads the host's time afresh on each call,
 * while FakeClock derives everything from `now`.
 */
#include "platform/dos/clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace dos {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long days_from_civil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the year's end. For 1970-01-01 y
  // becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

struct Civil {
  long long y;
  unsigned m, d;
};

Civil civil_from_days(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {y + (m <= 2), m, d};
}

std::string date_of(long long days) {
  Civil c = civil_from_days(days);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02u-%02u-%04lld", c.m, c.d, c.y);
  return buf;
}

std::string time_of(long long secs_of_day) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", secs_of_day / 3600, secs_of_day / 60 % 60,
                secs_of_day % 60);
  return buf;
}

struct LocalNow {
  long long day;  // days since the epoch of the local date
  double second;  // seconds since local midnight, with fractions
};

LocalNow local_now() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  localtime_r(&ts.tv_sec, &tm);
  LocalNow n;
  // The day comes from the local calendar fields, so it changes at local midnight, not at UTC
  // midnight.
  n.day = days_from_civil(tm.tm_year + 1900LL, static_cast<unsigned>(tm.tm_mon + 1),
                          static_cast<unsigned>(tm.tm_mday));
  n.second = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + ts.tv_nsec / 1e9;
  return n;
}

}  // namespace

SystemClock::SystemClock() : start_day_(local_now().day) {}

double SystemClock::seconds() {
  LocalNow n = local_now();
  // Ten seconds into the day after the start this gives 1 * 86400 + 10 = 86410.
  return static_cast<double>(n.day - start_day_) * 86400.0 + n.second;
}

std::string SystemClock::date_text() { return date_of(local_now().day); }

std::string SystemClock::time_text() { return time_of(static_cast<long long>(local_now().second)); }

FakeClock::FakeClock(double initial, std::string start_date)
    : now(initial), start_date_(start_date) {
  unsigned m = 0, d = 0;
  int y = 0;
  char tail = 0;
  // The %c catches text after the year: "1-2-1991xx" has ten characters but converts four fields,
  // so it is refused.
  if (start_date.size() != 10 ||
      std::sscanf(start_date.c_str(), "%2u-%2u-%4d%c", &m, &d, &y, &tail) != 3 || m < 1 || m > 12 ||
      d < 1 || d > 31) {
    throw std::invalid_argument("FakeClock: start date is not mm-dd-yyyy: " + start_date);
  }
  start_day_ = days_from_civil(y, m, d);
}

std::string FakeClock::date_text() {
  // floor puts times before the start on the day before: `now` = -1 gives day -1, and time_text
  // then shows 23:59:59.
  return date_of(start_day_ + static_cast<long long>(std::floor(now / 86400.0)));
}

std::string FakeClock::time_text() {
  double day_start = std::floor(now / 86400.0) * 86400.0;
  return time_of(static_cast<long long>(now - day_start));
}

}  // namespace dos
