#include "platform/dos/owned_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

namespace dos {
namespace {

std::string lock_path(const std::string& folder) { return folder + "/" + kFolderLock; }

// True when `fd` is still the file that `path` names: a sweep may have
// removed the folder between the open and the lock.
bool still_named(int fd, const std::string& path) {
  struct stat by_fd {
  }, by_name{};
  return ::fstat(fd, &by_fd) == 0 && ::lstat(path.c_str(), &by_name) == 0 &&
         by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}

// Opens the folder's lock file (made when it is not there) and takes its
// lock without waiting. -1 when the lock is held, the file cannot be
// opened, or it was removed meanwhile.
int take_lock(const std::string& folder) {
  const std::string path = lock_path(folder);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !still_named(fd, path)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void remove_all_of(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);  // never follows a link
}

}  // namespace

bool new_archive_folder_name(std::string_view name) {
  return name.size() == kNewArchivePrefix.size() + 6 &&
         name.substr(0, kNewArchivePrefix.size()) == kNewArchivePrefix;
}

OwnedFolder::OwnedFolder(OwnedFolder&& other) noexcept
    : path_(std::move(other.path_)), lock_fd_(std::exchange(other.lock_fd_, -1)) {}

OwnedFolder& OwnedFolder::operator=(OwnedFolder&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::move(other.path_);
    lock_fd_ = std::exchange(other.lock_fd_, -1);
  }
  return *this;
}

OwnedFolder::~OwnedFolder() { remove(); }

bool OwnedFolder::make(const std::string& host_path) {
  remove();
  if (::mkdir(host_path.c_str(), 0777) != 0) return false;
  const std::string lock = lock_path(host_path);
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno != EEXIST && errno != ENOENT) {
    // No room for the lock file, say: the folder goes again.
    const int why = errno;
    ::rmdir(host_path.c_str());
    errno = why;
    return false;
  }
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || !still_named(fd, lock)) {
    // A sweep found the folder before its lock was taken: it is the sweep's.
    if (fd >= 0) ::close(fd);
    errno = EEXIST;
    return false;
  }
  path_ = host_path;
  lock_fd_ = fd;
  return true;
}

bool OwnedFolder::make_unique(const std::string& host_dir, std::string_view prefix) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 pick(seed());
  std::uniform_int_distribution<int> letter(0, static_cast<int>(sizeof kLetters) - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(prefix);
    for (int i = 0; i < 6; ++i) name += kLetters[letter(pick)];
    if (make(host_dir + "/" + name)) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

void OwnedFolder::remove() {
  if (lock_fd_ < 0) return;
  remove_all_of(path_);  // the lock file too, while the lock is held
  ::close(lock_fd_);
  lock_fd_ = -1;
  path_.clear();
}

void OwnedFolder::clear() const {
  if (!made()) return;
  std::error_code ignored;
  for (std::filesystem::directory_iterator it(path_, ignored), end; !ignored && it != end;
       it.increment(ignored)) {
    if (it->path().filename() == kFolderLock) continue;
    std::error_code left;
    std::filesystem::remove_all(it->path(), left);  // never follows a link
  }
}

int remove_dead_folders(const std::string& host_dir,
                        const std::function<bool(std::string_view)>& is_scratch) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(host_dir.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string_view name = e->d_name;
      if (name != "." && name != ".." && is_scratch(name)) names.emplace_back(name);
    }
    ::closedir(dir);
  }
  int removed = 0;
  for (const std::string& name : names) {
    const std::string folder = host_dir + "/" + name;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    const int fd = take_lock(folder);
    if (fd < 0) continue;  // its maker still runs, or it cannot be judged
    remove_all_of(folder);
    ::close(fd);
    if (::lstat(folder.c_str(), &st) != 0) ++removed;
  }
  return removed;
}

}  // namespace dos
