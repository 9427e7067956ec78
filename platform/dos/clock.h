#pragma once
// The time of day as DOS programs see it, behind one interface so that tests
// can drive it.

#include <string>

namespace dos {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the midnight of the day the clock was started, with
  // fractions. The count goes on past 86400 after that midnight, so that a
  // limit stored as 86400 + n still fires for a call that runs past midnight.
  virtual double seconds() = 0;
  // Today's date as mm-dd-yyyy.
  virtual std::string date_text() = 0;
  // The time of day as hh:mm:ss (24-hour clock, leading zeros).
  virtual std::string time_text() = 0;
};

// The host's local time. seconds() counts local wall-clock seconds from the
// midnight that began the day of construction.
class SystemClock : public Clock {
 public:
  SystemClock();
  double seconds() override;
  std::string date_text() override;
  std::string time_text() override;

 private:
  long long start_day_;  // days since the epoch of the local midnight at start
};

// A clock that only moves when told to; the date moves on when `now` passes
// a midnight (a multiple of 86400). `now` = 0 is the midnight that begins
// `start_date`.
class FakeClock : public Clock {
 public:
  // std::invalid_argument when start_date is not mm-dd-yyyy.
  explicit FakeClock(double now = 0, std::string start_date = "03-15-1991");
  double seconds() override { return now; }
  std::string date_text() override;
  std::string time_text() override;
  void advance(double s) { now += s; }

  double now;

 private:
  std::string start_date_;
  long long start_day_ = 0;  // days since the epoch of start_date
};

}  // namespace dos
