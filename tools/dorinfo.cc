/*
 * Reads a DORINFO drop file into a DorInfo and turns that into the host's Caller; a separate
 * helper takes the node from the file's name, as no field of DorInfo holds one. Reading checks the
 * line count and control bytes first, then the fields, and stops at the first fault. The
 * conversion has no error path and relies on those checks.
 */
#include "tools/dorinfo.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/dos/ascii.h"
#include "tools/drop_lines.h"
#include "tools/host_node.h"

namespace bbs {
namespace {

// What each line is, for the messages (docs/dorinfo.md).
constexpr std::string_view kLineNames[kDorInfoLines] = {
    "BBS name",       "sysop's first name",  "sysop's last name",  "COM port", "baud rate",
    "network type",   "caller's first name", "caller's last name", "location", "emulation",
    "security level", "minutes left",        "FOSSIL flag"};

constexpr long kMaxLevel = 32767;    // NODEINFO.DAT's level is a 2-byte integer
constexpr long kMaxMinutes = 32767;  // given as a day at most

// Line 5: the rate, then " BAUD" and the parity, data and stop bits
// ("38400 BAUD,N,8,1"); boards differ in what follows the number.
bool baud_line(const DropLines& lines, long& baud, std::string* error) {
  const std::string& text = lines.at(5);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), baud);
  // The number must end the line or be followed by a blank or comma: "38400" and "38400,N" pass,
  // "38400BAUD" does not. An empty line or a leading blank fails too, since from_chars skips no
  // blanks. The end test comes before `*end` is looked at.
  if (ec != std::errc() || baud < 0 ||
      (end != text.data() + text.size() && *end != ' ' && *end != ','))
    return lines.bad(5, "does not start with the baud rate", error);
  return true;
}

// The lines checked one by one (DropLines), each field read into `out`.
bool read_fields(std::string_view bytes, DorInfo& out, std::string* error) {
  const DropLines lines("DORINFO1.DEF", kLineNames, bytes, kDorInfoLines);
  if (!lines.has_lines(kDorInfoNeeded, error) || !lines.no_controls(error)) return false;
  DorInfo d;
  long v = 0;
  d.bbs_name = lines.at(1);
  if (!lines.com_port(4, d.com_port, error)) return false;
  if (!baud_line(lines, d.baud, error)) return false;
  // Checked for its range only; the next number read overwrites `v`.
  if (!lines.number(6, 0, 255, v, error)) return false;
  d.first_name = lines.at(7);
  d.last_name = lines.at(8);
  if (d.first_name.empty() && d.last_name.empty())
    return lines.bad(7, "is empty, and so is the last name", error);
  if (!lines.number(10, 0, 4, v, error)) return false;
  d.emulation = static_cast<int>(v);
  if (!lines.number(11, 0, kMaxLevel, v, error)) return false;
  d.security_level = static_cast<int>(v);
  if (!lines.number(12, 0, kMaxMinutes, v, error)) return false;
  d.minutes_left = static_cast<int>(v);
  if (lines.count() >= 13 && !lines.at(13).empty() && !lines.number(13, -1, 1, v, error))
    return false;
  out = d;
  return true;
}

}  // namespace

dos::Result<DorInfo> parse_dorinfo(std::string_view bytes) {
  DorInfo read;
  std::string error;
  if (!read_fields(bytes, read, &error)) return dos::Failure{error};
  return read;
}

int dorinfo_node(std::string_view file_name) {
  const std::string name = dos::ascii_upper(file_name);
  // 12 is "DORINFO" (7), one digit and ".DEF" (4), so a name with a folder in front gives 0.
  // "dorinfo3.def" gives 3; "DORINFO0.DEF" gives 0, the same as no match.
  if (name.size() != 12 || !name.starts_with("DORINFO") || !name.ends_with(".DEF")) return 0;
  const char n = name[7];
  return n >= '1' && n <= '9' ? n - '0' : 0;
}

Caller caller_from_dorinfo(const DorInfo& d) {
  Caller c;
  std::string name = d.first_name;
  // The blank goes in only between two names, so a caller with just a last name gets no leading
  // blank.
  if (!d.last_name.empty()) name += (name.empty() ? "" : " ") + d.last_name;
  c.name = dos::ascii_upper(name).substr(0, 37);
  c.security_level = d.security_level;
  give_minutes(c, std::min(d.minutes_left, 24 * 60));
  c.local_call = d.com_port == 0;
  c.colour = d.emulation != 0;
  c.expert = false;
  c.files_used = 0;
  c.password.clear();
  c.connection = d.com_port == 0 ? "LOCAL" : std::to_string(d.baud);
  return c;
}

}  // namespace bbs
