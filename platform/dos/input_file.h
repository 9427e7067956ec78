#pragma once
// A file opened for reading a block at a time, so that a file of any size
// is read without holding it whole.

#include <cstddef>
#include <string>

namespace dos {

class InputFile {
 public:
  InputFile() = default;
  InputFile(int fd, std::string dos_path) : fd_(fd), dos_path_(std::move(dos_path)) {}
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  bool is_open() const { return fd_ >= 0; }
  // Up to `size` bytes into `buffer`; 0 at the end of the file. DosError
  // (naming the file) when the read fails or the file is not open (52).
  std::size_t read(char* buffer, std::size_t size);
  void close();

 private:
  int fd_ = -1;
  std::string dos_path_;
};

}  // namespace dos
