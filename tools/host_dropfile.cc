// bbshost doorsys and bbshost dorinfo: the door on a board that writes
// DOOR.SYS or DORINFO1.DEF (host_commands.h). Neither file carries the
// caller's line, so the BBS names it with --handle.

#include <filesystem>
#include <iostream>

#include "tools/door_sys.h"
#include "tools/dorinfo.h"
#include "tools/drop_args.h"
#include "tools/drop_call.h"
#include "tools/host_commands.h"

namespace bbs {
namespace {

// `extra` holds the options that only one of the two commands takes: --node for dorinfo, nothing
// for doorsys.
int usage(const std::string& command, const std::string& file, const std::string& extra) {
  std::cerr << "usage: bbshost " << command << " DIR " << file
            << " [ARCHIVE] --handle N [--charset auto|cp437|utf8] [--console=TTY]" << extra << "\n";
  return 2;
}

// The call's line from the COM port the file names and --handle: COM0 is a
// local call; any other needs the descriptor the BBS passed. Why not when
// the call cannot start.
dos::Outcome take_line(const DropArgs& a, int com_port, const std::string& where, DropCall& call) {
  if (com_port == 0) {
    // call.handle keeps its default here: with COM0 a --handle on the command line has no effect.
    call.line = DropLine::local;
    return {};
  }
  // A negative handle means that none was given. A file naming COM2 then fails with a message that
  // asks for --handle, since the port number alone does not lead to the caller's line.
  if (a.handle < 0)
    return dos::Failure{where + " names COM" + std::to_string(com_port) +
                        ", a caller's line: name its descriptor with --handle N"};
  // The kind of line is taken from the descriptor itself, not from the port number in the file.
  const dos::Result<DropLine> line = inherited_line(a.handle);
  if (!line) return dos::Failure{line.reason()};
  call.line = *line;
  call.handle = a.handle;
  return {};
}

// Fills in what comes from the command line. Node, caller and line depend on the drop file, and
// each command must set them before run_drop_call.
DropCall common_call(const std::string& program, const DropArgs& a) {
  DropCall call;
  call.program = program;
  call.dir = a.dir;
  call.archive_arg = a.archive_arg;
  call.charset = a.charset;
  call.console_path = a.console_path;
  return call;
}

int fail(const std::string& program, const std::string& message) {
  std::cerr << program << ": " << message << "\n";
  return 1;
}

}  // namespace

int host_doorsys_command(const std::vector<std::string>& args) {
  const std::string program = "bbshost doorsys";
  DropArgs a;
  // The parser is told which extra options to accept. This command takes --handle but not --node,
  // because DOOR.SYS gives the node itself.
  if (!parse_drop_args(args, {.handle = true}, a)) return usage("doorsys", "DOOR.SYS", "");
  const dos::Result<std::string> bytes = read_drop_file(a.drop_path);
  if (!bytes) return fail(program, bytes.reason());
  const dos::Result<DoorSys> read = parse_door_sys(*bytes);
  if (!read) return fail(program, a.drop_path + ": " + read.reason());
  const DoorSys& drop = *read;
  DropCall call = common_call(program, a);
  call.node = drop.node;
  call.caller = caller_from_door_sys(drop);
  // take_line writes into `call`, so it comes after common_call has made it; on failure the
  // half-filled call is dropped and nothing is run.
  if (const dos::Outcome line = take_line(a, drop.com_port, "DOOR.SYS line 1", call); !line)
    return fail(program, a.drop_path + ": " + line.reason());
  return run_drop_call(call);
}

int host_dorinfo_command(const std::vector<std::string>& args) {
  const std::string program = "bbshost dorinfo";
  DropArgs a;
  if (!parse_drop_args(args, {.handle = true, .node = true}, a))
    return usage("dorinfo", "DORINFO1.DEF", " [--node N]");
  const dos::Result<std::string> bytes = read_drop_file(a.drop_path);
  if (!bytes) return fail(program, bytes.reason());
  const dos::Result<DorInfo> read = parse_dorinfo(*bytes);
  if (!read) return fail(program, a.drop_path + ": " + read.reason());
  const DorInfo& drop = *read;
  DropCall call = common_call(program, a);
  // --node wins over the file's name. Only the last part of the path is used, so for
  // /bbs/node2/DORINFO3.DEF the node is 3, not 2.
  call.node =
      a.node > 0 ? a.node : dorinfo_node(std::filesystem::path(a.drop_path).filename().string());
  // 0 means that neither --node nor the name gave a node, and the call has no node to run on.
  if (call.node == 0)
    return fail(program, a.drop_path +
                             ": the name is not DORINFOn.DEF (n the node, 1 to 9): name the node "
                             "with --node N");
  call.caller = caller_from_dorinfo(drop);
  if (const dos::Outcome line = take_line(a, drop.com_port, "DORINFO1.DEF line 4", call); !line)
    return fail(program, a.drop_path + ": " + line.reason());
  return run_drop_call(call);
}

}  // namespace bbs
