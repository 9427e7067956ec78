/*
 * Cuts a drop file's bytes into trimmed lines once, when a DropLines is made, and then checks them
 * on request. A check that refuses writes its whole message into *error and gives false, most
 * often through bad(), so it can be returned as it is. Line numbers count from 1, while lines_ and
 * names_ count from 0. The object holds copies of the lines and the file name, but names_ is only
 * a span: the table of meanings must outlive it.
 */
#include "tools/drop_lines.h"

#include <charconv>

#include "platform/dos/ascii.h"

namespace bbs {
namespace {

std::string trimmed(std::string_view text) { return std::string(dos::blanks_trimmed(text)); }

// The position (from 1) of the first control byte (dos::is_control: ESC,
// BEL, CR, LF, TAB and the rest), which no name or number holds; 0 when
// there is none.
std::size_t first_control(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (dos::is_control(text[i])) return i + 1;
  return 0;
}

}  // namespace

std::string quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : text) {
    // A plain char may be signed; without the cast a byte from 128 up would be negative and index
    // outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127 && c != '\\') {
      out += c;
    } else {
      out += "\\x";
      // ESC is 27: 27 >> 4 is 1 and 27 & 15 is 11, which gives \x1B.
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out + "\"";
}

DropLines::DropLines(std::string_view file, std::span<const std::string_view> names,
                     std::string_view bytes, std::size_t max_lines)
    : file_(file), names_(names) {
  // A line break at the very end adds no empty line: "a\nb\n" gives two lines. What lies past
  // max_lines is not kept, so no check sees it.
  for (std::size_t start = 0; start < bytes.size() && lines_.size() < max_lines;) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    lines_.push_back(trimmed(bytes.substr(start, end - start)));
    start = end + 1;
  }
}

const std::string& DropLines::at(std::size_t line) const {
  // Static, because the caller gets a reference that must stay valid after the return.
  static const std::string kNone;
  return line >= 1 && line <= lines_.size() ? lines_[line - 1] : kNone;
}

bool DropLines::has_lines(std::size_t needed, std::string* error) const {
  if (lines_.size() >= needed) return true;
  const std::size_t missing = lines_.size() + 1;
  *error = file_ + " has " + std::to_string(lines_.size()) + " line" +
           (lines_.size() == 1 ? "" : "s") + ", " + std::to_string(needed) + " needed (line " +
           std::to_string(missing) + ", " + std::string(names_[missing - 1]) + ", is missing)";
  return false;
}

bool DropLines::bad(std::size_t line, const std::string& why, std::string* error) const {
  *error = file_ + " line " + std::to_string(line) + " (" + std::string(names_[line - 1]) +
           "): " + quoted(at(line)) + " " + why;
  return false;
}

bool DropLines::no_controls(std::string* error) const {
  // The names go into the host files and the log and onto the screens: a
  // control byte in any line (a CR would start a line of CALLINFO.BBS of
  // its own, an ESC a sequence) refuses the file, naming the line.
  for (std::size_t line = 1; line <= lines_.size(); ++line) {
    if (const std::size_t at = first_control(lines_[line - 1]))
      return bad(line, "holds a control byte at character " + std::to_string(at), error);
  }
  return true;
}

bool DropLines::number(std::size_t line, long low, long high, long& value,
                       std::string* error) const {
  const std::string& text = at(line);
  // The whole text must be used up, so "45x" is refused. A number too big for a long also ends as
  // "is not a number". `value` may already be changed when the range check refuses it.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    return bad(line, "is not a number", error);
  if (value < low || value > high)
    return bad(line, "is not from " + std::to_string(low) + " to " + std::to_string(high), error);
  return true;
}

bool DropLines::com_port(std::size_t line, int& port, std::string* error) const {
  std::string text = at(line);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // One colon at most is dropped: "com1:" becomes "COM1" and gives 1, while "COM10" is too long.
  if (text.ends_with(":")) text.pop_back();
  if (text.size() != 4 || !text.starts_with("COM") || text[3] < '0' || text[3] > '8')
    return bad(line, "is not a COM port from COM0 to COM8", error);
  port = text[3] - '0';
  return true;
}

bool DropLines::yes_no(std::size_t line, bool& yes, std::string* error) const {
  const std::string& text = at(line);
  // Any length but one gives 0, so "YES" is refused.
  const int c = text.size() == 1 ? std::toupper(static_cast<unsigned char>(text[0])) : 0;
  if (c != 'Y' && c != 'N') return bad(line, "is not Y or N", error);
  yes = c == 'Y';
  return true;
}

}  // namespace bbs
