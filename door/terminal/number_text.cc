/*
 * Turns counts into text, with a space where a minus sign would stand.
 */
#include "door/terminal/number_text.h"

#include <cmath>
#include <cstdio>

namespace door {

std::string number_text(long long n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

std::string number_text(double n) {
  // The bound keeps the cast within long long; 25.0 goes this way, 2.5 does not.
  if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 1e15)
    return number_text(static_cast<long long>(n));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", n);
  return n < 0 ? std::string(buf) : " " + std::string(buf);
}

std::string local_number(long long n) { return number_text(n) + " "; }

}  // namespace door
