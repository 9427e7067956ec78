/*
 * Turns time limits from text into milliseconds and back. The environment lookup relies on the
 * strict parser to accept or refuse a value, and on the formatter to word the fallback in its
 * warning.
 */
#include "platform/dos/time_limit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace dos {

std::optional<int> parse_time_limit(std::string_view seconds) {
  // Digits with at most one point: no sign, no exponent, no blanks.
  if (seconds.empty() || seconds.size() > 16) return std::nullopt;
  int points = 0;
  for (char c : seconds) {
    if (c == '.') {
      ++points;
    } else if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  if (points > 1 || seconds == ".") return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), value);
  if (ec != std::errc() || end != seconds.data() + seconds.size()) return std::nullopt;
  // The upper bound also keeps the product below at 3600000 or less, well within an int.
  if (!(value > 0) || value > 3600) return std::nullopt;
  // "0.0001" rounds to 0 and is raised to 1, so an accepted limit never turns into no wait.
  return std::max(1, static_cast<int>(std::lround(value * 1000)));
}

std::string seconds_text(int ms) {
  std::string seconds = std::to_string(ms / 1000);
  if (const int rest = ms % 1000; rest != 0) {
    // Adding 1000 keeps the leading zeros: for 2050 ms, 1050 becomes "050", then "05", giving
    // "2.05".
    std::string fraction = std::to_string(1000 + rest).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    seconds += "." + fraction;
  }
  return seconds + (ms == 1000 ? " second" : " seconds");
}

int time_limit_setting(const char* name, int fallback_ms, std::string* warning) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback_ms;
  if (const auto ms = parse_time_limit(value)) return *ms;
  if (warning)
    *warning = std::string(name) + "=" + value +
               " is not a time limit (seconds, over 0 and at most 3600); " +
               seconds_text(fallback_ms) + " taken instead";
  return fallback_ms;
}

}  // namespace dos
