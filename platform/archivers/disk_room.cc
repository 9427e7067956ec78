/*
 * Finds out whether a file will fit before its data is written. room_in_folder opens an unnamed
 * file and passes it to take_room, which checks the size limit, then tries to reserve the blocks.
 * Only a failure that no_room_error does not recognise falls through to the estimate from
 * free_bytes.
 */
#include "platform/archivers/disk_room.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace archivers {

bool no_room_error(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

std::uint64_t free_bytes(const std::string& path) {
  struct statvfs fs {};
  // The largest value lets every `length <= free_bytes(...)` test pass when statvfs fails.
  if (statvfs(path.c_str(), &fs) != 0) return ~std::uint64_t{0};
  return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

bool within_size_limit(std::uint64_t length) {
  rlimit limit{};
  return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
         length <= limit.rlim_cur;
}

bool take_room(int fd, std::uint64_t from, std::uint64_t length, const std::string& path) {
  if (!within_size_limit(length)) return false;
  // Returning here keeps `length - from` below from wrapping or being zero, which fallocate
  // rejects.
  if (length <= from) return true;
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                static_cast<off_t>(length - from)) == 0)
    return true;
  if (no_room_error(errno)) return false;
  return length - from <= free_bytes(path);
}

bool room_in_folder(const std::string& dir, std::uint64_t length) {
  if (!within_size_limit(length)) return false;
  const int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return no_room_error(errno) ? false : length <= free_bytes(dir);
  const bool room = take_room(fd, 0, length, dir);
  ::close(fd);
  return room;
}

}  // namespace archivers
