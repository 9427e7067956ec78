#include "door/archive/scratch_check.h"

namespace door {

namespace {

// Enough to need blocks of its own on any file system the door runs on.
constexpr std::size_t kProbeBytes = 8192;

std::string full(const std::string& named) { return named + " is full"; }

// Writes and removes the probe at `probe`; the folder's problem, the folder
// called `named`.
std::string probe_problem(dos::Dos& dos, const std::string& probe, const std::string& named) {
  try {
    dos.write_file(probe, std::string(kProbeBytes, ' '));
    dos.remove_file(probe);
    return "";
  } catch (const dos::DosError& e) {
    if (e.number() == dos::kDiskFull) return full(named);
    if (e.number() == dos::kPermissionDenied) return named + " is read-only";
    return named + " cannot be written (" + e.what() + ")";
  }
}

std::string work_folder(const dos::Dos& dos) {
  return "the work folder " + dos.current_directory();
}

}  // namespace

std::string scratch_folder_problem(dos::Dos& dos) {
  return probe_problem(dos, kProbeFile, work_folder(dos));
}

std::string scratch_folder_full(const dos::Dos& dos) { return full(work_folder(dos)); }

std::string folder_full(const std::string& folder, const std::string& label) {
  return full(label + " " + folder);
}

std::string folder_problem(dos::Dos& dos, const std::string& folder, const std::string& label) {
  std::string probe = folder;
  if (probe.empty() || probe.back() != '\\') probe += '\\';
  return probe_problem(dos, probe + kProbeFile, label + " " + folder);
}

}  // namespace door
