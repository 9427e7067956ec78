#include "tools/door32.h"

#include <cctype>
#include <charconv>
#include <vector>

#include "platform/dos/ascii.h"
#include "tools/host_node.h"

namespace bbs {
namespace {

// What each line is, for the messages.
constexpr std::string_view kLineNames[kDoor32Lines] = {
    "comm type", "comm handle",    "baud rate",    "BBS software", "user record", "real name",
    "alias",     "security level", "minutes left", "emulation",    "node number"};

std::string trimmed(std::string_view text) {
  std::size_t from = 0, to = text.size();
  while (from < to && std::isspace(static_cast<unsigned char>(text[from]))) ++from;
  while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1]))) --to;
  return std::string(text.substr(from, to - from));
}

// A line as a message quotes it: every byte outside printable ASCII as
// \xHH, so that what the BBS wrote reaches the sysop's terminal or log as
// text, never as a control sequence.
std::string quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127 && c != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out + "\"";
}

// A control byte (below 32, or 127): ESC, BEL, CR, LF, TAB and the rest,
// which no name or number holds. The position of the first, from 1.
std::size_t first_control(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 32 || byte == 127) return i + 1;
  }
  return 0;
}

}  // namespace

bool parse_door32(std::string_view bytes, Door32& out, std::string* error) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size() && lines.size() < kDoor32Lines;) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    lines.push_back(trimmed(bytes.substr(start, end - start)));
    start = end + 1;
  }
  if (lines.size() < kDoor32Lines) {
    *error = "DOOR32.SYS has " + std::to_string(lines.size()) + " line" +
             (lines.size() == 1 ? "" : "s") + ", 11 needed (line " +
             std::to_string(lines.size() + 1) + ", " + std::string(kLineNames[lines.size()]) +
             ", is missing)";
    return false;
  }
  auto bad = [&](int line, const std::string& why) {
    *error = "DOOR32.SYS line " + std::to_string(line) + " (" + std::string(kLineNames[line - 1]) +
             "): " + quoted(lines[line - 1]) + " " + why;
    return false;
  };
  // The names go into the host files and the log and onto the screens: a
  // control byte in any line (a CR would start a line of CALLINFO.BBS of
  // its own, an ESC a sequence) refuses the file, naming the line.
  for (int line = 1; line <= kDoor32Lines; ++line) {
    if (const std::size_t at = first_control(lines[line - 1]))
      return bad(line, "holds a control byte at character " + std::to_string(at));
  }
  // Line `line` as a whole number from `low` to `high`.
  auto number = [&](int line, long low, long high, long& value) {
    const std::string& text = lines[line - 1];
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
      return bad(line, "is not a number");
    if (value < low || value > high)
      return bad(line, "is not from " + std::to_string(low) + " to " + std::to_string(high));
    return true;
  };
  long v = 0;
  Door32 d;
  if (!number(1, 0, 2, v)) return false;
  d.comm_type = static_cast<int>(v);
  if (!number(2, d.comm_type == 0 ? -1 : 0, 1 << 20, v)) return false;
  d.handle = static_cast<int>(v);
  if (!number(3, 0, 1L << 30, d.baud)) return false;
  d.bbs_id = lines[3];
  if (!number(5, 0, 1L << 30, d.user_record)) return false;
  d.real_name = lines[5];
  d.alias = lines[6];
  if (d.real_name.empty() && d.alias.empty()) return bad(6, "is empty, and so is the alias");
  if (!number(8, 0, 255, v)) return false;
  d.security_level = static_cast<int>(v);
  if (!number(9, 0, 24 * 60, v)) return false;
  d.minutes_left = static_cast<int>(v);
  if (!number(10, 0, 4, v)) return false;
  d.emulation = static_cast<int>(v);
  if (!number(11, 1, kDoor32MaxNode, v)) return false;
  d.node = static_cast<int>(v);
  out = d;
  return true;
}

Caller caller_from_door32(const Door32& d) {
  Caller c;
  std::string name = d.real_name.empty() ? d.alias : d.real_name;
  c.name = dos::ascii_upper(name).substr(0, 37);
  c.security_level = d.security_level;
  give_minutes(c, d.minutes_left);
  c.local_call = d.comm_type == 0;
  c.colour = d.emulation != 0;
  c.expert = false;
  c.files_used = 0;
  c.password.clear();
  c.connection = d.comm_type == 0 ? "LOCAL" : std::to_string(d.baud);
  return c;
}

}  // namespace bbs
