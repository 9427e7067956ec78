#pragma once
// A folder that one process makes for its scratch files and holds for as
// long as it lives: a lock (flock) on the file kFolderLock inside it, taken
// as the folder is made and let go only once the folder is gone. The kernel
// drops the lock of a process however it ends, a SIGKILL included, so a
// later process tells a dead maker's folder from a live one's by that lock
// alone: remove_dead_folders() takes the folders whose lock is free and
// never one whose maker still runs.

#include <functional>
#include <string>
#include <string_view>

namespace dos {

// The lock file's name: not a DOS name (it begins with a dot), so no member
// extracted into the folder under its DOS name can land on it.
inline constexpr const char* kFolderLock = ".lock";

// The folders that the archivers make beside an archive they write (the
// personal archive), for the new archive until it is renamed into place:
// the prefix and six characters (OwnedFolder::make_unique).
inline constexpr std::string_view kNewArchivePrefix = ".arks-new-";
bool new_archive_folder_name(std::string_view name);

class OwnedFolder {
 public:
  OwnedFolder() = default;
  OwnedFolder(const OwnedFolder&) = delete;
  OwnedFolder& operator=(const OwnedFolder&) = delete;
  OwnedFolder(OwnedFolder&& other) noexcept;
  OwnedFolder& operator=(OwnedFolder&& other) noexcept;
  // Removes the folder (remove()).
  ~OwnedFolder();

  // Makes the folder `host_path`, which must not exist yet, and locks it.
  // False with errno set when it cannot be made: EEXIST when the name is
  // taken (it exists, or a sweep of dead folders took it as it was made).
  bool make(const std::string& host_path);
  // Makes a folder of a name of its own in `host_dir`: `prefix` and six
  // random characters. False with errno set when none can be made.
  bool make_unique(const std::string& host_dir, std::string_view prefix);

  // Removes everything in the folder and the folder, then lets the lock go;
  // failures are ignored (it may have gone with the folder around it).
  void remove();
  // Removes everything in the folder but its lock file; the folder stays
  // made and held.
  void clear() const;

  bool made() const { return lock_fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int lock_fd_ = -1;
};

// Removes, with everything in them, the folders in `host_dir` whose names
// `is_scratch` accepts and whose lock no process holds: their makers have
// ended (or they have no lock file at all). A folder whose lock is held, a
// link and a plain file are left alone. Returns how many were removed; a
// folder that cannot be read or written is left as it is.
int remove_dead_folders(const std::string& host_dir,
                        const std::function<bool(std::string_view)>& is_scratch);

}  // namespace dos
