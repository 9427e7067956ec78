#pragma once
// Letter case the DOS way: only a to z change, every other byte (CP437
// letters above 127 included) stays as it is, whatever the host's locale.
// The one place the door, the platform, the tools and the tests upper-case.

#include <string>
#include <string_view>

namespace dos {

constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

// True when the two texts are the same but for the case of a to z.
constexpr bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

}  // namespace dos
