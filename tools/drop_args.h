#pragma once
// What the drop-file adapters (bbshost door32, doorsys, dorinfo) share
// before the call: their command line, the drop file found in either case,
// and the caller's line when the BBS names it on the command line.

#include <optional>
#include <string>
#include <vector>

#include "platform/comm/charset_link.h"
#include "platform/dos/result.h"
#include "tools/drop_call.h"

namespace bbs {

// DIR DROPFILE [ARCHIVE] [--charset auto|cp437|utf8] [--console=TTY]
//   [--handle N] [--node N]
struct DropArgs {
  std::string dir, drop_path, archive_arg;
  std::optional<comm::Charset> charset;  // none: auto
  std::string console_path;
  int handle = -1;  // --handle N, -1 when not given
  int node = 0;     // --node N, 0 when not given
};

// Which of the options beyond --charset and --console an adapter takes.
struct DropOptions {
  bool handle = false;
  bool node = false;
};

// The command line into `out`; false for a usage error.
bool parse_drop_args(const std::vector<std::string>& args, const DropOptions& allowed,
                     DropArgs& out);

// The drop file at `path` (its first 64 KiB); a BBS on Linux writes it in
// lower case, a DOS one in capitals: when the name as given is not there,
// the same name in another case in the same folder is read.
dos::Result<std::string> read_drop_file(const std::string& path);

// The caller's line that the BBS passed as descriptor `fd` (--handle): a
// socket is a telnet line, anything else open a serial one; why not when
// it is not open in this process.
dos::Result<DropLine> inherited_line(int fd);

}  // namespace bbs
