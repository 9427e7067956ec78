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

// The text without the blanks (space, tab, CR, LF, vertical tab, form
// feed) at either end.
constexpr std::string_view blanks_trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const std::size_t from = text.find_first_not_of(kBlanks);
  if (from == std::string_view::npos) return {};
  return text.substr(from, text.find_last_not_of(kBlanks) - from + 1);
}

// A control byte: below 32, and 127. CR or LF would split a log line, ESC
// would start a sequence on the caller's terminal.
constexpr bool is_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 32 || byte == 127;
}

// A byte some terminal takes as the start of a control sequence or string:
// the above, and the 8-bit introducers a terminal that reads 8-bit
// controls takes as ESC [, ESC ], ESC P, ESC X, ESC ^ and ESC _ (155, 157,
// 144, 152, 158, 159). The rest of 128 to 159 are CP437 letters a board's
// texts are written in (é is 130, ü 129, £ 156) and stay.
constexpr bool is_terminal_control(char c) {
  switch (static_cast<unsigned char>(c)) {
    case 0x90:
    case 0x98:
    case 0x9b:
    case 0x9d:
    case 0x9e:
    case 0x9f:
      return true;
    default:
      return is_control(c);
  }
}

// The text with every control byte (is_control) as `shown`: a name from
// the host's own files (the BBS's, the sysop's, an area's, the caller's,
// an archive's) that goes to a caller's terminal or into a log line. The
// CP437 letters from 128 stay: a board's names are written in them.
inline std::string controls_shown_as(std::string_view text, char shown = '_') {
  std::string out(text);
  for (char& c : out) {
    if (is_control(c)) c = shown;
  }
  return out;
}

// The text with every terminal control byte (is_terminal_control) as
// `shown`: a field anyone may have written (an uploader's name, a file's
// description), masked as a text member's unreadable bytes are.
inline std::string terminal_controls_shown_as(std::string_view text, char shown = '_') {
  std::string out(text);
  for (char& c : out) {
    if (is_terminal_control(c)) c = shown;
  }
  return out;
}

}  // namespace dos
