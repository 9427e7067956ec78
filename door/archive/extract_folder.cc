/*
 * Gives extraction a numbered folder of its own below the current directory, runs the archiver
 * inside it, and tells trouble with the scratch folder from a member that merely did not come out.
 * The constructor claims the folder, and later paths, runs and renames build on the path it
 * stored. An extraction clears the old file, runs the command, then judges both the exit status
 * and the file's presence. The DOS layer's current directory is shared state, so each run puts it
 * back.
 */
#include "door/archive/extract_folder.h"

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "door/archive/scratch_check.h"
#include "platform/dos/error_map.h"

namespace door {
namespace {

// Numbers end at 999 because extract_folder_name accepts exactly three digits; QX!-X1000 would
// have nine characters and the clean-up would pass it by.
constexpr int kFolders = 1000;

std::string folder_name(int n) {
  char name[24];
  std::snprintf(name, sizeof name, "QX!-X%03d", n);
  return name;
}

std::string join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (out.empty() || out.back() != '\\') out += '\\';
  out += name;
  return out;
}

// Puts the current directory back however the work in between ends.
class DirectoryBack {
 public:
  explicit DirectoryBack(dos::Dos& dos) : dos_(dos), saved_(dos.current_directory()) {}
  ~DirectoryBack() {
    // An exception leaving a destructor would end the program, so a DOS error is dropped here.
    try {
      dos_.change_directory(saved_);
    } catch (const dos::DosError&) {
    }
  }

 private:
  dos::Dos& dos_;
  std::string saved_;
};

// QX!-X000 to QX!-X999, in any case.
bool extract_folder_name(std::string_view name) {
  // The loops below index up to 7 and rely on this length check.
  if (name.size() != 8) return false;
  for (std::size_t i = 0; i < 5; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != "QX!-X"[i]) return false;
  for (std::size_t i = 5; i < 8; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// A member's name is joined to the folder's path, so one with a separator, a colon or just dots
// could point outside it.
bool plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/:") == std::string_view::npos;
}

}  // namespace

std::string absolute_dos_path(const dos::Dos& dos, std::string_view path) {
  const dos::DosPath parsed = dos::parse_dos_path(path);
  // Both drive and root are needed: C:A.ZIP still depends on the current directory and is
  // resolved, whereas C:\FILES\A.ZIP is returned unchanged.
  if (parsed.drive != 0 && parsed.absolute) return std::string(path);
  return dos.drives().to_dos(dos.resolve(path));
}

ExtractFolder::ExtractFolder(dos::Dos& dos, dos::ProgramRunner& runner)
    : dos_(dos), runner_(runner) {
  const std::string here = dos.current_directory();
  for (int n = 0; n < kFolders; ++n) {
    const std::string path = join(here, folder_name(n));
    if (dos.exists(path)) continue;
    const std::string host = dos.resolve(path);
    // This call decides who gets the name; the exists test above only skips names known to be
    // taken.
    if (owned_.make(host)) {
      path_ = path;
      return;
    }
    if (errno == EEXIST) continue;  // taken meanwhile
    // Other errors would not be cured by the next number, so the search stops.
    throw dos::error_from_errno(errno, path, host);
  }
  throw NoFreeFolder(dos::kPathFileAccessError, "no extraction folder " + folder_name(0) + " to " +
                                                    folder_name(kFolders - 1) + " is free in " +
                                                    here);
}

// The folder and what is in it go with the folder's lock (OwnedFolder).
ExtractFolder::~ExtractFolder() = default;

void remove_dead_extract_folders(const dos::Dos& dos) {
  try {
    dos::remove_dead_folders(dos.resolve(dos.current_directory()), extract_folder_name);
  } catch (const dos::DosError&) {
  }
}

std::string ExtractFolder::file(std::string_view name) const { return join(path_, name); }

int ExtractFolder::run(dos::Command command) {
  // In archive_command's vectors args[1] is the archive. A relative path must be resolved before
  // the directory changes, or it would be looked for inside the folder.
  if (command.args.size() > 1) command.args[1] = absolute_dos_path(dos_, command.args[1]);
  DirectoryBack back(dos_);
  dos_.change_directory(path_);
  return runner_.run(command);
}

void ExtractFolder::remove_if_there(std::string_view name) {
  try {
    dos_.remove_file(file(name));
  } catch (const dos::DosError& e) {
    // A file that is already gone is the wanted result; other errors go to the caller.
    if (e.number() != dos::kFileNotFound) throw;
  }
}

int ExtractFolder::extract(const dos::Command& command, std::string_view member) {
  // Nothing runs for such a name, so a result of 0 does not prove that a file exists.
  if (!plain_name(member)) return 0;
  // A copy left from an earlier run would make a failed extraction look successful.
  remove_if_there(member);
  return run(command);
}

std::string ExtractFolder::extract_or_folder_problem(const dos::Command& command,
                                                     std::string_view member) {
  const int status = extract(command, member);
  // An empty result means that the folder is not to blame, not that the member came out. Status 0
  // without a file still goes on to the probe.
  if (!plain_name(member) || (status == 0 && dos_.exists(file(member)))) return "";
  // The archiver's own word that the disk had no room stands; the probe is
  // for one that failed without saying why.
  std::string problem =
      status == dos::kExitNoRoom ? scratch_folder_full(dos_) : scratch_folder_problem(dos_);
  if (!problem.empty()) {
    try {
      remove_if_there(member);
    } catch (const dos::DosError&) {
      // A read-only folder keeps it; the folder's own end takes it.
    }
  }
  return problem;
}

std::string make_extract_folder(std::optional<ExtractFolder>& folder, dos::Dos& dos,
                                dos::ProgramRunner& runner) {
  if (folder) return "";
  try {
    // If the constructor throws, the optional stays empty and a later call can try again.
    folder.emplace(dos, runner);
    return "";
  } catch (const NoFreeFolder& e) {
    return e.what();
  } catch (const dos::DosError&) {
    std::string problem = scratch_folder_problem(dos);
    // The probe found nothing wrong with the folder, so the original error goes on to the caller.
    if (problem.empty()) throw;
    return problem;
  }
}

void ExtractFolder::rename_to(std::string_view member, std::string_view scratch) {
  if (!plain_name(member))
    throw dos::DosError(dos::kFileNotFound, "not extracted: " + std::string(member));
  // Clears the scratch name of an earlier member's file before the rename.
  remove_if_there(scratch);
  dos_.rename_file(file(member), file(scratch));
}

}  // namespace door
