#include "platform/archivers/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace archivers {

MappedFile::~MappedFile() {
  if (map_ != nullptr) munmap(map_, size_);
}

void MappedFile::release_pages() const {
  if (map_ != nullptr) madvise(map_, size_, MADV_DONTNEED);
}

namespace {

constexpr std::uint64_t kLargeBlock = 2u << 20;

// Maps the file where its offsets are not aligned to the 2 MiB blocks in
// which the page cache may hold it: mapped at such a block's start, one read
// maps the whole block (2 MiB of resident memory for one header); elsewhere a
// read maps only the pages round it. An address is reserved with room to
// spare, the file mapped one page past a block boundary inside it, the rest
// given back.
void* map_off_block(int fd, std::uint64_t size) {
  const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  const std::uint64_t room = size + kLargeBlock + page;
  void* reserved = mmap(nullptr, room, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (reserved == MAP_FAILED) return MAP_FAILED;
  const auto start = reinterpret_cast<std::uintptr_t>(reserved);
  const std::uintptr_t at = ((start + kLargeBlock - 1) & ~(kLargeBlock - 1)) + page;
  void* map = mmap(reinterpret_cast<void*>(at), size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0);
  if (map == MAP_FAILED) {
    munmap(reserved, room);
    return MAP_FAILED;
  }
  const std::uintptr_t end = (at + size + page - 1) & ~(page - 1);
  if (at > start) munmap(reserved, at - start);
  if (start + room > end) munmap(reinterpret_cast<void*>(end), start + room - end);
  return map;
}

}  // namespace

bool MappedFile::open(const std::string& host_path, bool small_pages) {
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
    // A mapping smaller than a large block is never placed on one.
    void* map = small_pages && size_ >= kLargeBlock
                    ? map_off_block(fd, size_)
                    : mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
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
