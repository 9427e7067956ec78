#pragma once
// A regular file held open by the DOS layer for longer than one call: read
// piece by piece (read-only, shared, so a big file never has to fit in
// memory), or updated in place under a whole-file lock that every program
// taking the same lock honours, so that writers on several nodes never tear
// or lose each other's records.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

class Dos;

class OpenFile {
 public:
  enum class Mode {
    read_shared,  // read-only; other programs may read and write meanwhile
    update,       // read and write an existing file in place; never created
  };

  // Opens a DOS path. DosError 53 when the file is missing, 76 when a
  // directory on the way is, 75 for anything but a regular file (a
  // directory, a pipe, a device), so that a read never waits for a writer.
  OpenFile(const Dos& dos, std::string_view dos_path, Mode mode);
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  const std::string& dos_path() const { return dos_path_; }

  // The file's length now.
  std::uint64_t length() const;
  // The next bytes from the reading position, at most `size`; 0 at the end.
  // DosError 57 for an I/O error.
  std::size_t read(char* into, std::size_t size);
  // Bytes at `offset`, as many as there are up to `size` (fewer only at the
  // end); the reading position does not move.
  std::size_t read_at(std::uint64_t offset, char* into, std::size_t size) const;
  // All bytes at `offset` (update mode): 61 when the disk is full, 57 for
  // another failure.
  void write_at(std::uint64_t offset, std::string_view bytes);
  // Waits until the written bytes are on the disk.
  void sync();
  // Cuts the file to `length` bytes (update mode); 57 when it cannot.
  void truncate(std::uint64_t length);
  // Whether the DOS path it was opened by still names this file: false
  // once another program has renamed a new file over it or removed it.
  bool still_named() const;

  // Takes the whole-file write lock (update mode), trying again for up to
  // `patience` while another process holds it. False when it stayed taken.
  // The lock belongs to this open file and goes with unlock() or close().
  bool lock(std::chrono::milliseconds patience);
  void unlock();
  bool locked() const { return locked_; }

  void close();

 private:
  int fd_ = -1;
  bool locked_ = false;
  std::string dos_path_;
  std::string host_path_;
};

}  // namespace dos
