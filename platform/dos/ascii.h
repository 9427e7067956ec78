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

// A byte some terminal takes as a control: below 32, 127, and 128 to 159
// (the 8-bit controls: 155 starts a sequence as ESC [ does, 157 a title,
// 133 a new line on a terminal that reads 8-bit controls, though CP437
// draws them as letters).
constexpr bool is_terminal_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 32 || (byte >= 127 && byte < 160);
}

// The text with every terminal control byte as `shown`: a name or field
// from outside (a host file name, a BBS or area name, an uploader's
// description) that goes to a caller's terminal or into a log line, where
// ESC or 155 would start a sequence and CR or LF would split the line.
inline std::string controls_shown_as(std::string_view text, char shown = '_') {
  std::string out(text);
  for (char& c : out) {
    if (is_terminal_control(c)) c = shown;
  }
  return out;
}

}  // namespace dos
