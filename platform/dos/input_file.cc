/*
 * Owns one descriptor: a move leaves -1 behind, so a single object closes it, and close() can be
 * repeated.
 */
#include "platform/dos/input_file.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos/error_map.h"

namespace dos {

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), dos_path_(std::move(other.dos_path_)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far would leak if it were just overwritten.
    close();
    fd_ = std::exchange(other.fd_, -1);
    dos_path_ = std::move(other.dos_path_);
  }
  return *this;
}

InputFile::~InputFile() { close(); }

std::size_t InputFile::read(char* buffer, std::size_t size) {
  if (fd_ < 0) throw make_error(kBadFileNameOrNumber, dos_path_);
  for (;;) {
    // A short count is not the end of the file, only 0 is; a read interrupted by a signal is tried
    // again.
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw make_error(dos_error_number(errno, true), dos_path_);
  }
}

void InputFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace dos
