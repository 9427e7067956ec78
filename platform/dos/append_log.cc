#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/error_map.h"
#include "platform/dos/write_all.h"

namespace dos {

AppendLog::AppendLog(const std::string& host_path) {
  // O_NONBLOCK for the open only: a log that is a pipe nobody reads fails
  // at once instead of waiting for a reader. Writes block as usual.
  fd_ = ::open(host_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd_ < 0) throw error_from_errno(errno, host_path, host_path);
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int err = errno;
    close();
    throw error_from_errno(err, host_path, host_path);
  }
}

AppendLog::AppendLog(AppendLog&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

AppendLog& AppendLog::operator=(AppendLog&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

AppendLog::~AppendLog() { close(); }

void AppendLog::line(std::string_view text) {
  if (fd_ < 0) throw make_error(kBadFileNameOrNumber, "log");
  std::string buf;
  buf.reserve(text.size() + 2);
  buf.append(text);
  buf.append("\r\n");
  // One write carries the whole line; only a short write (a nearly full
  // disk) needs a second.
  if (!write_all(fd_, buf)) {
    const int err = errno;
    throw make_error(err == ENOSPC || err == EDQUOT || err == EFBIG ? kDiskFull : kDeviceIoError,
                     "log");
  }
}

void AppendLog::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace dos
