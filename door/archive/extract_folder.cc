#include "door/archive/extract_folder.h"

#include <cstdio>

#include "door/archive/scratch_check.h"

namespace door {
namespace {

constexpr int kFolders = 1000;

std::string folder_name(int n) {
  char name[16];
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
    try {
      dos_.change_directory(saved_);
    } catch (const dos::DosError&) {
    }
  }

 private:
  dos::Dos& dos_;
  std::string saved_;
};

bool plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/:") == std::string_view::npos;
}

}  // namespace

std::string absolute_dos_path(const dos::Dos& dos, std::string_view path) {
  const dos::DosPath parsed = dos::parse_dos_path(path);
  if (parsed.drive != 0 && parsed.absolute) return std::string(path);
  return dos.drives().to_dos(dos.resolve(path));
}

ExtractFolder::ExtractFolder(dos::Dos& dos, dos::ProgramRunner& runner)
    : dos_(dos), runner_(runner) {
  const std::string here = dos.current_directory();
  for (int n = 0; n < kFolders; ++n) {
    const std::string path = join(here, folder_name(n));
    if (dos.exists(path)) continue;
    try {
      dos.make_directory(path);
    } catch (const dos::DosError& e) {
      if (e.number() == dos::kPathFileAccessError && dos.exists(path)) continue;  // taken meanwhile
      throw;
    }
    path_ = path;
    return;
  }
  throw dos::DosError(dos::kPathFileAccessError, "no extraction folder is free in " + here);
}

ExtractFolder::~ExtractFolder() {
  try {
    dos_.delete_matching(join(path_, "*.*"));
  } catch (const dos::DosError&) {
  }
  try {
    dos_.remove_directory(path_);
  } catch (const dos::DosError&) {
  }
}

std::string ExtractFolder::file(std::string_view name) const { return join(path_, name); }

int ExtractFolder::run(dos::Command command) {
  if (command.args.size() > 1) command.args[1] = absolute_dos_path(dos_, command.args[1]);
  DirectoryBack back(dos_);
  dos_.change_directory(path_);
  return runner_.run(command);
}

void ExtractFolder::remove_if_there(std::string_view name) {
  try {
    dos_.remove_file(file(name));
  } catch (const dos::DosError& e) {
    if (e.number() != dos::kFileNotFound) throw;
  }
}

int ExtractFolder::extract(const dos::Command& command, std::string_view member) {
  if (!plain_name(member)) return 0;
  remove_if_there(member);
  return run(command);
}

std::string ExtractFolder::extract_or_folder_problem(const dos::Command& command,
                                                     std::string_view member) {
  const int status = extract(command, member);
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
    folder.emplace(dos, runner);
    return "";
  } catch (const dos::DosError&) {
    std::string problem = scratch_folder_problem(dos);
    if (problem.empty()) throw;
    return problem;
  }
}

void ExtractFolder::rename_to(std::string_view member, std::string_view scratch) {
  if (!plain_name(member))
    throw dos::DosError(dos::kFileNotFound, "not extracted: " + std::string(member));
  remove_if_there(scratch);
  dos_.rename_file(file(member), file(scratch));
}

}  // namespace door
