/*
 * Prepares what a drop-file adapter needs before its call: the parsed command line, the drop
 * file's bytes, and the kind of line behind a descriptor. The three functions share no state.
 * Usage errors come back as a plain false, the others as a Result with a reason.
 */
#include "tools/drop_args.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/dos/ascii.h"

namespace bbs {
namespace {

// The whole text must be the number, so "12x" and "" fail. `value` may already be overwritten when
// this returns false.
bool whole_number(const std::string& text, int low, int high, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && value >= low &&
         value <= high;
}

}  // namespace

bool parse_drop_args(const std::vector<std::string>& args, const DropOptions& allowed,
                     DropArgs& out) {
  // Options may stand anywhere among the plain words, which fill folder, drop file and archive in
  // that order. The next slot is found by its being empty, so `out` must come in fresh; after a
  // false return it may be partly filled.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option lacking its value, or one this adapter does not allow, falls through to the "--"
    // branch and is a usage error.
    const bool has_value = i + 1 < args.size();
    if (a == "--charset" && has_value) {
      const std::string value = args[++i];
      if (value == "auto") {
        out.charset.reset();
      } else if (!(out.charset = comm::parse_charset(value))) {
        return false;
      }
    } else if (a.starts_with("--console=")) {
      out.console_path = a.substr(std::string("--console=").size());
      if (out.console_path.empty()) return false;
    } else if (a == "--handle" && allowed.handle && has_value) {
      if (!whole_number(args[++i], 0, 1 << 20, out.handle)) return false;
    } else if (a == "--node" && allowed.node && has_value) {
      if (!whole_number(args[++i], 1, 99, out.node)) return false;
    } else if (a.starts_with("--")) {
      return false;
    } else if (out.dir.empty()) {
      out.dir = a;
    } else if (out.drop_path.empty()) {
      out.drop_path = a;
    } else if (out.archive_arg.empty()) {
      out.archive_arg = a;
    } else {
      return false;
    }
  }
  return !out.dir.empty() && !out.drop_path.empty();
}

dos::Result<std::string> read_drop_file(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path found = path;
  std::error_code ec;
  if (!fs::exists(found, ec)) {
    const fs::path folder = found.has_parent_path() ? found.parent_path() : fs::path(".");
    const std::string wanted = found.filename().string();
    // If the folder cannot be opened, the loop has no entries and the open below reports the
    // failure. With several spellings present, the first one listed wins.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (dos::same_ignoring_case(name, wanted)) {
        found = entry.path();
        break;
      }
    }
  }
  std::ifstream in(found, std::ios::binary);
  if (!in) return dos::Failure{path + ": " + std::strerror(errno)};
  // No more than a drop file holds: a device or a huge file named by
  // mistake holds nothing up.
  std::string bytes(64 * 1024, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer ends the read early, which is normal here; gcount gives the
  // bytes that arrived.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

dos::Result<DropLine> inherited_line(int fd) {
  if (fcntl(fd, F_GETFD) < 0)
    return dos::Failure{"--handle " + std::to_string(fd) + ": descriptor " + std::to_string(fd) +
                        " is not open in this process (" + std::strerror(errno) + ")"};
  int type = 0;
  socklen_t len = sizeof type;
  // Only the call's success counts, not the socket type it returns: it fails on a terminal or
  // pipe, which makes the line serial.
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0 ? DropLine::telnet
                                                               : DropLine::serial;
}

}  // namespace bbs
