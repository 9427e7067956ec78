#include "platform/archivers/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace archivers {

MappedFile::~MappedFile() {
  if (map_ != nullptr) munmap(map_, size_);
}

void MappedFile::release_pages() const {
  if (map_ != nullptr) madvise(map_, size_, MADV_DONTNEED);
}

bool MappedFile::open(const std::string& host_path) {
  int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return false;
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
  if (size_ > 0) {
    void* map = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
      ::close(fd);
      size_ = 0;
      return false;
    }
    map_ = map;
  }
  ::close(fd);
  return true;
}

}  // namespace archivers
