#include "door/start/leftovers.h"

#include <sys/stat.h>

#include "door/archive/extract_folder.h"
#include "platform/dos/owned_folder.h"

namespace door {

void remove_dead_handoff(dos::Dos& dos, const CallRecord& call) {
  const std::string path = handoff_path(call);
  if (path.empty()) return;
  try {
    // None there is the usual case: looked for first, so that the start
    // does not pay for an exception (the first one thrown in the program
    // sorts its whole unwind table, most of a millisecond).
    struct stat st;
    if (::lstat(dos.resolve(path).c_str(), &st) != 0) return;
    dos.remove_file(path);
  } catch (const dos::DosError&) {
    // One that cannot go: the call goes on.
  }
}

void remove_dead_folders_of_calls(dos::Dos& dos, const CallRecord& call) {
  remove_dead_extract_folders(dos);
  const std::string& base = call.myfile_path;
  const std::size_t slash = base.find_last_of('\\');
  if (slash == std::string::npos) return;
  try {
    dos::remove_dead_folders(dos.resolve(base.substr(0, slash + 1)), dos::new_archive_folder_name);
  } catch (const dos::DosError&) {
  }
}

}  // namespace door
