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

// The text with every control byte (below 32, and 127) as `shown`: a name
// or field from outside (a host file name, an uploader's description) that
// goes to a caller's terminal or into a log line, where ESC would start a
// sequence and CR or LF would split the line.
inline std::string controls_shown_as(std::string_view text, char shown = '_') {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = shown;
  }
  return out;
}

}  // namespace dos
