// The archiver stand-ins' program: installed as pkunzip, with pkzip, pak and
// ice as links to it; the name it was started under picks the personality.

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/archivers/stand_in.h"
#include "platform/archivers/stop_signals.h"
#include "platform/dos/dos.h"
#include "platform/dos/runner.h"
#include "platform/dos/write_all.h"

namespace {

// Writes `text` to standard output whole; false when it could not (a full
// disk under a redirected listing, a closed pipe). After one failure
// nothing more is written: a listing with a hole in it reads as whole.
bool write_out(const std::string& text, bool& failed) {
  if (!failed && !dos::write_all(1, text)) failed = true;
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  archivers::hold_stop_signals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string out;
  int status = 1;
  bool write_failed = false;
  try {
    // Paths are DOS paths on the drives the settings map; when the DOS layer
    // cannot start here, they are taken as host paths.
    std::optional<dos::Dos> dos;
    try {
      dos.emplace(dos::Dos::at_working_directory(dos::DriveMap::from_environment()));
    } catch (const std::exception&) {
      dos.reset();
    }
    auto resolve = [&dos](const std::string& path) -> std::string {
      if (!dos || (!path.empty() && path[0] == '/')) return path;
      try {
        return dos->resolve(path);
      } catch (const dos::DosError&) {
        return path;
      }
    };
    status = archivers::run_stand_in(archivers::personality_of(argc > 0 ? argv[0] : ""), args,
                                     resolve, out, [&write_failed](std::string& text) {
                                       write_out(text, write_failed);
                                       text.clear();
                                     });
  } catch (const std::exception& e) {
    out += std::string("error: ") + e.what() + "\r\n";
    status = 1;
  }
  write_out(out, write_failed);
  archivers::end_by_stop_signal();
  // Output that did not all arrive is a failure, whatever the work was; a
  // disk without room for the work is still said as such (its output, on the
  // same full disk, is likely cut short too).
  if (!write_failed || status == dos::kExitNoRoom) return status;
  return 1;
}
