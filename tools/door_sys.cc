/*
 * Turns the bytes of a DOOR.SYS into the caller record the host works with, in two steps that
 * share nothing but the DoorSys value passed between them. parse_door_sys has the private reader
 * check the file as a whole and then field by field, stopping at the first fault, whose text
 * becomes the failure's reason. caller_from_door_sys then maps the fields to a Caller and reports
 * no errors of its own, so it relies on the ranges and the name check enforced while reading.
 */
#include "tools/door_sys.h"

#include <algorithm>

#include "platform/dos/ascii.h"
#include "tools/drop_lines.h"
#include "tools/host_node.h"

namespace bbs {
namespace {

// What each line is, for the messages (docs/doorsys.md).
constexpr std::string_view kLineNames[kDoorSysLines] = {"COM port",
                                                        "baud rate",
                                                        "parity",
                                                        "node number",
                                                        "DTE rate",
                                                        "screen display",
                                                        "printer",
                                                        "page bell",
                                                        "caller alarm",
                                                        "caller's name",
                                                        "calling from",
                                                        "home phone",
                                                        "work phone",
                                                        "password",
                                                        "security level",
                                                        "times on",
                                                        "last date called",
                                                        "seconds left",
                                                        "minutes left",
                                                        "graphics mode",
                                                        "page length",
                                                        "expert mode",
                                                        "conferences",
                                                        "conference",
                                                        "expiration date",
                                                        "user record",
                                                        "protocol",
                                                        "uploads",
                                                        "downloads",
                                                        "K downloaded today",
                                                        "daily K limit",
                                                        "birth date",
                                                        "main directory",
                                                        "GEN directory",
                                                        "sysop's name",
                                                        "alias",
                                                        "event time",
                                                        "error-correcting",
                                                        "ANSI in NG mode",
                                                        "record locking",
                                                        "default colour",
                                                        "time credits",
                                                        "last new-files scan",
                                                        "time of this call",
                                                        "time of last call",
                                                        "daily file limit",
                                                        "files today",
                                                        "K uploaded",
                                                        "K downloaded",
                                                        "comment",
                                                        "doors opened",
                                                        "messages left"};

constexpr long kMaxLevel = 32767;    // NODEINFO.DAT's level is a 2-byte integer
constexpr long kMaxMinutes = 32767;  // given as a day at most

// The lines checked one by one (DropLines), each field read into `out`.
bool read_fields(std::string_view bytes, DoorSys& out, std::string* error) {
  const DropLines lines("DOOR.SYS", kLineNames, bytes, kDoorSysLines);
  if (!lines.has_lines(kDoorSysLines, error) || !lines.no_controls(error)) return false;
  // Fields gather in a local value that is copied to `out` after the last check, so a refused file
  // leaves `out` as it was.
  DoorSys d;
  long v = 0;
  if (!lines.com_port(1, d.com_port, error)) return false;
  if (!lines.number(2, 0, 1L << 30, d.baud, error)) return false;
  // `v` is a long that carries values meant for int fields; the range is checked before each cast,
  // so the narrowing loses nothing.
  if (!lines.number(4, 1, 99, v, error)) return false;
  d.node = static_cast<int>(v);
  d.name = lines.at(10);
  d.alias = lines.at(36);
  if (d.name.empty() && d.alias.empty())
    return lines.bad(10, "is empty, and so is the alias (line 36)", error);
  if (!lines.number(15, 0, kMaxLevel, v, error)) return false;
  d.security_level = static_cast<int>(v);
  if (!lines.number(19, 0, kMaxMinutes, v, error)) return false;
  d.minutes_left = static_cast<int>(v);
  // Compared in capitals, so "gr" passes as GR. NG and 7E are accepted but leave the flag false,
  // while an empty line or another word refuses the file instead of falling back to plain text.
  const std::string mode = dos::ascii_upper(lines.at(20));
  if (mode != "GR" && mode != "RIP" && mode != "NG" && mode != "7E")
    return lines.bad(20, "is not GR, NG, 7E or RIP", error);
  d.graphics = mode == "GR" || mode == "RIP";
  if (!lines.yes_no(22, d.expert, error)) return false;
  out = d;
  return true;
}

}  // namespace

dos::Result<DoorSys> parse_door_sys(std::string_view bytes) {
  DoorSys read;
  std::string error;
  if (!read_fields(bytes, read, &error)) return dos::Failure{error};
  return read;
}

Caller caller_from_door_sys(const DoorSys& d) {
  Caller c;
  // Cutting to 37 counts bytes, not letters; a shorter name passes whole.
  c.name = dos::ascii_upper(d.name.empty() ? d.alias : d.name).substr(0, 37);
  c.security_level = d.security_level;
  // 45 minutes stay 45, 2000 become 1440, and 0 goes through as 0.
  give_minutes(c, std::min(d.minutes_left, 24 * 60));
  c.local_call = d.com_port == 0;
  c.colour = d.graphics;
  c.expert = d.expert;
  // The file has lines for the password (14) and the files taken today (47), but DoorSys does not
  // keep them, so the Caller gets neither, whatever the board wrote.
  c.files_used = 0;
  c.password.clear();
  c.connection = d.com_port == 0 ? "LOCAL" : std::to_string(d.baud);
  return c;
}

}  // namespace bbs
