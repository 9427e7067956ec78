#include "door/archive/scratch_check.h"

namespace door {

namespace {

// Enough to need blocks of its own on any file system the door runs on.
constexpr std::size_t kProbeBytes = 8192;

}  // namespace

std::string scratch_folder_problem(dos::Dos& dos) {
  const std::string folder = "the work folder " + dos.current_directory();
  try {
    dos.write_file(kProbeFile, std::string(kProbeBytes, ' '));
    dos.remove_file(kProbeFile);
    return "";
  } catch (const dos::DosError& e) {
    if (e.number() == dos::kDiskFull) return folder + " is full";
    if (e.number() == dos::kPermissionDenied) return folder + " is read-only";
    return folder + " cannot be written (" + e.what() + ")";
  }
}

}  // namespace door
