#pragma once
// The lines of a BBS's drop file (DOOR32.SYS, DOOR.SYS, DORINFO1.DEF) as
// the adapters check them: one value a line, each named in a message by
// the file, its number and its meaning, so that the sysop knows which line
// of which file to look at.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bbs {

class DropLines {
 public:
  // The first `max_lines` lines of `bytes` (CR LF or LF), each with the
  // blanks at its ends taken off; `file` ("DOOR.SYS") and `names` (one
  // meaning a line, at least max_lines of them) are for the messages.
  DropLines(std::string_view file, std::span<const std::string_view> names, std::string_view bytes,
            std::size_t max_lines);

  std::size_t count() const { return lines_.size(); }
  // Line `line` (from 1); "" past the lines read.
  const std::string& at(std::size_t line) const;

  // The checks. Each gives false and sets `*error` to its message.
  // At least `needed` lines: "DOOR.SYS has 9 lines, 52 needed (line 10,
  // caller's name, is missing)".
  bool has_lines(std::size_t needed, std::string* error) const;
  // No control byte (below 32, or 127) in any line read.
  bool no_controls(std::string* error) const;
  // Line `line` as a whole number from `low` to `high`.
  bool number(std::size_t line, long low, long high, long& value, std::string* error) const;
  // Line `line` as a COM port, "COM1:" or "COM1" in any case (0 to 8;
  // COM0 is the sysop's keyboard, a local call).
  bool com_port(std::size_t line, int& port, std::string* error) const;
  // Line `line` as Y or N (any case).
  bool yes_no(std::size_t line, bool& yes, std::string* error) const;
  // "DOOR.SYS line 15 (security level): "abc" " + why.
  bool bad(std::size_t line, const std::string& why, std::string* error) const;

 private:
  std::string file_;
  std::span<const std::string_view> names_;
  std::vector<std::string> lines_;
};

// A text as a message quotes it: every byte outside printable ASCII (and
// the backslash) as \xHH, so that what the BBS wrote reaches the sysop's
// terminal or log as text, never as a control sequence.
std::string quoted(std::string_view text);

}  // namespace bbs
