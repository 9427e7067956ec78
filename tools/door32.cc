/*
 * Reads the bytes of a DOOR32.SYS drop file into a Door32, then turns that into the Caller the
 * host works with. Parsing stops at the first line that fails its check and returns a message
 * about it. caller_from_door32 checks nothing again and counts on the parser's rule that at least
 * one name is present.
 */
#include "tools/door32.h"

#include "platform/dos/ascii.h"
#include "tools/drop_lines.h"
#include "tools/host_node.h"

namespace bbs {
namespace {

// What each line is, for the messages.
constexpr std::string_view kLineNames[kDoor32Lines] = {
    "comm type", "comm handle",    "baud rate",    "BBS software", "user record", "real name",
    "alias",     "security level", "minutes left", "emulation",    "node number"};

// The lines checked one by one (DropLines), each field read into `out`.
bool read_fields(std::string_view bytes, Door32& out, std::string* error) {
  // Lines are numbered from 1. Fields collect in a local Door32, so `out` is untouched unless
  // every check passes.
  const DropLines lines("DOOR32.SYS", kLineNames, bytes, kDoor32Lines);
  if (!lines.has_lines(kDoor32Lines, error) || !lines.no_controls(error)) return false;
  long v = 0;
  Door32 d;
  if (!lines.number(1, 0, 2, v, error)) return false;
  d.comm_type = static_cast<int>(v);
  // A handle of -1 is accepted only with comm type 0; types 1 and 2 need 0 or more.
  if (!lines.number(2, d.comm_type == 0 ? -1 : 0, 1 << 20, v, error)) return false;
  d.handle = static_cast<int>(v);
  if (!lines.number(3, 0, 1L << 30, d.baud, error)) return false;
  d.bbs_id = lines.at(4);
  if (!lines.number(5, 0, 1L << 30, d.user_record, error)) return false;
  d.real_name = lines.at(6);
  d.alias = lines.at(7);
  // Either name may be empty, but not both.
  if (d.real_name.empty() && d.alias.empty())
    return lines.bad(6, "is empty, and so is the alias", error);
  if (!lines.number(8, 0, 255, v, error)) return false;
  d.security_level = static_cast<int>(v);
  if (!lines.number(9, 0, 24 * 60, v, error)) return false;
  d.minutes_left = static_cast<int>(v);
  if (!lines.number(10, 0, 4, v, error)) return false;
  d.emulation = static_cast<int>(v);
  if (!lines.number(11, 1, kDoor32MaxNode, v, error)) return false;
  d.node = static_cast<int>(v);
  out = d;
  return true;
}

}  // namespace

dos::Result<Door32> parse_door32(std::string_view bytes) {
  Door32 read;
  std::string error;
  if (!read_fields(bytes, read, &error)) return dos::Failure{error};
  return read;
}

Caller caller_from_door32(const Door32& d) {
  Caller c;
  std::string name = d.real_name.empty() ? d.alias : d.real_name;
  // The alias stands in for an empty real name; the result is cut to 37 characters.
  c.name = dos::ascii_upper(name).substr(0, 37);
  c.security_level = d.security_level;
  give_minutes(c, d.minutes_left);
  c.local_call = d.comm_type == 0;
  c.colour = d.emulation != 0;
  c.expert = false;
  // The drop file has no line for these, so they start empty.
  c.files_used = 0;
  c.password.clear();
  c.connection = d.comm_type == 0 ? "LOCAL" : std::to_string(d.baud);
  return c;
}

}  // namespace bbs
