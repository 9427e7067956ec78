// bbshost door32 DIR DOOR32.SYS [ARCHIVE] [--charset auto|cp437|utf8]
// [--console=TTY]: the door on a board that writes DOOR32.SYS
// (host_commands.h).

#include <fcntl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "tools/door32.h"
#include "tools/drop_args.h"
#include "tools/drop_call.h"
#include "tools/host_commands.h"

namespace bbs {
namespace {

constexpr const char* kProgram = "bbshost door32";

// Exit code 2 is for a command line that cannot be parsed; fail() gives 1 for one that names
// something unusable.
int usage() {
  std::cerr << "usage: bbshost door32 DIR DOOR32.SYS [ARCHIVE] [--charset auto|cp437|utf8]"
               " [--console=TTY]\n";
  return 2;
}

int fail(const std::string& message) {
  std::cerr << kProgram << ": " << message << "\n";
  return 1;
}

// Whether the handle of line 2 can be the caller's line; why not.
dos::Outcome handle_usable(const Door32& drop) {
  // A local call has no line, so whatever handle the file gives is not looked at.
  if (drop.comm_type == 0) return {};
  const std::string what =
      "DOOR32.SYS line 2 (comm handle): descriptor " + std::to_string(drop.handle);
  // F_GETFD only reads the descriptor's flags, so the check changes nothing on the caller's line;
  // a number that is not open gives an error.
  if (fcntl(drop.handle, F_GETFD) < 0)
    return dos::Failure{what + " is not open in this process (" + std::strerror(errno) + ")"};
  int type = 0;
  socklen_t len = sizeof type;
  // Only type 2 has to be a socket. For type 1 being open is enough, as a serial device is no
  // socket.
  if (drop.comm_type == 2 && getsockopt(drop.handle, SOL_SOCKET, SO_TYPE, &type, &len) != 0)
    return dos::Failure{what + " is not a socket, as comm type 2 (telnet) needs"};
  return {};
}

}  // namespace

int host_door32_command(const std::vector<std::string>& args) {
  DropArgs a;
  if (!parse_drop_args(args, {}, a)) return usage();
  const dos::Result<std::string> bytes = read_drop_file(a.drop_path);
  if (!bytes) return fail(bytes.reason());
  const dos::Result<Door32> read = parse_door32(*bytes);
  if (!read) return fail(a.drop_path + ": " + read.reason());
  const Door32& drop = *read;
  // Checked before the call is put together, so an unusable handle ends with exit code 1 and no
  // call is run.
  if (const dos::Outcome handle = handle_usable(drop); !handle)
    return fail(a.drop_path + ": " + handle.reason());

  DropCall call;
  call.program = kProgram;
  call.dir = a.dir;
  call.archive_arg = a.archive_arg;
  call.node = drop.node;
  call.caller = caller_from_door32(drop);
  // Whatever is not 0 or 1 becomes telnet, so a new comm type needs a case here and in
  // handle_usable.
  call.line = drop.comm_type == 0   ? DropLine::local
              : drop.comm_type == 1 ? DropLine::serial
                                    : DropLine::telnet;
  call.handle = drop.handle;
  call.charset = a.charset;
  call.console_path = a.console_path;
  return run_drop_call(call);
}

}  // namespace bbs
