#pragma once
// The help text of menu ?: every menu command described, as data.

#include <span>
#include <string_view>

namespace door {

// The 76 lines, in order (character 205 is the double rule), followed by
// the end-marker line kHelpEnd. A line of one blank and an empty line are
// lines like any other.
std::span<const std::string_view> help_text();

inline constexpr std::string_view kHelpEnd = "ZEND";

}  // namespace door
