#include "platform/dos/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/dos/dos.h"
#include "platform/dos/error_map.h"

namespace dos {

namespace {

// An open-file-description lock on the whole file: it conflicts with every
// other such lock and with classic record locks, in any process.
// 1 when taken, 0 while another holds it, -1 when locks fail on this file.
int try_lock(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // to the end, however far the file grows
  while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EACCES ? 0 : -1;
  }
  return 1;
}

}  // namespace

OpenFile::OpenFile(const Dos& dos, std::string_view dos_path, Mode mode)
    : dos_path_(dos_path), host_path_(dos.resolve(dos_path)) {
  const std::string& host = host_path_;
  // O_NONBLOCK: opening a pipe must not wait for its other end; the type is
  // checked before anything is read or written.
  const int flags = (mode == Mode::update ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
  fd_ = ::open(host.c_str(), flags);
  if (fd_ < 0) throw error_from_errno(errno, dos_path, host);
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    close();
    throw make_error(kPathFileAccessError, dos_path);
  }
  // Regular files never block; reads and writes are plain from here on.
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

OpenFile::~OpenFile() { close(); }

OpenFile::OpenFile(OpenFile&& other) noexcept
    : fd_(other.fd_),
      locked_(other.locked_),
      dos_path_(std::move(other.dos_path_)),
      host_path_(std::move(other.host_path_)) {
  other.fd_ = -1;
  other.locked_ = false;
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    locked_ = other.locked_;
    dos_path_ = std::move(other.dos_path_);
    host_path_ = std::move(other.host_path_);
    other.fd_ = -1;
    other.locked_ = false;
  }
  return *this;
}

std::uint64_t OpenFile::length() const {
  struct stat st;
  if (fd_ < 0) throw make_error(kBadFileNameOrNumber, dos_path_);
  if (::fstat(fd_, &st) != 0) throw make_error(kDeviceIoError, dos_path_);
  return static_cast<std::uint64_t>(st.st_size);
}

std::size_t OpenFile::read(char* into, std::size_t size) {
  if (fd_ < 0) throw make_error(kBadFileNameOrNumber, dos_path_);
  for (;;) {
    ssize_t n = ::read(fd_, into, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw make_error(kDeviceIoError, dos_path_);
  }
}

std::size_t OpenFile::read_at(std::uint64_t offset, char* into, std::size_t size) const {
  if (fd_ < 0) throw make_error(kBadFileNameOrNumber, dos_path_);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd_, into + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw make_error(kDeviceIoError, dos_path_);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void OpenFile::write_at(std::uint64_t offset, std::string_view bytes) {
  if (fd_ < 0) throw make_error(kBadFileNameOrNumber, dos_path_);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      throw make_error(err == ENOSPC || err == EDQUOT || err == EFBIG ? kDiskFull : kDeviceIoError,
                       dos_path_);
    }
    done += static_cast<std::size_t>(n);
  }
}

void OpenFile::sync() {
  if (fd_ < 0) throw make_error(kBadFileNameOrNumber, dos_path_);
  while (::fdatasync(fd_) != 0) {
    if (errno == EINTR) continue;
    throw make_error(errno == ENOSPC || errno == EDQUOT ? kDiskFull : kDeviceIoError, dos_path_);
  }
}

void OpenFile::truncate(std::uint64_t length) {
  if (fd_ < 0) throw make_error(kBadFileNameOrNumber, dos_path_);
  while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
    if (errno != EINTR) throw make_error(kDeviceIoError, dos_path_);
  }
}

bool OpenFile::still_named() const {
  if (fd_ < 0) return false;
  struct stat open_one, named;
  return ::fstat(fd_, &open_one) == 0 && ::stat(host_path_.c_str(), &named) == 0 &&
         open_one.st_dev == named.st_dev && open_one.st_ino == named.st_ino;
}

bool OpenFile::lock(std::chrono::milliseconds patience) {
  if (fd_ < 0) throw make_error(kBadFileNameOrNumber, dos_path_);
  if (locked_) return true;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // Short naps at first, so that a lock held for one record's write is taken
  // as soon as it goes; longer ones while a holder takes its time.
  auto nap = std::chrono::microseconds(200);
  for (;;) {
    const int got = try_lock(fd_);
    if (got < 0) throw make_error(kDeviceIoError, dos_path_);
    if (got > 0) break;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(nap);
    nap = std::min(nap * 2, std::chrono::microseconds(20000));
  }
  locked_ = true;
  return true;
}

void OpenFile::unlock() {
  if (fd_ < 0 || !locked_) return;
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  ::fcntl(fd_, F_OFD_SETLK, &fl);
  locked_ = false;
}

void OpenFile::close() {
  if (fd_ < 0) return;
  unlock();
  ::close(fd_);
  fd_ = -1;
}

}  // namespace dos
