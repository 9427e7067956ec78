#pragma once
// How the door writes numbers.

#include <string>

namespace door {

// For the caller: a leading space for 0 and up, "-" for a negative value,
// no trailing space (" 5", "-1").
std::string number_text(long long n);
// The same for a count kept with fractions: whole values print as integers,
// others with up to seven significant digits.
std::string number_text(double n);
// On the local screen: the caller's form followed by one space (" 5 ").
std::string local_number(long long n);

}  // namespace door
