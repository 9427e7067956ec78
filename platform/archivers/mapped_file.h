#pragma once
// A whole file mapped read-only, so that header readers touch only the pages
// they read.

#include <string>

#include "platform/archivers/bytes.h"

namespace archivers {

class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // False, with errno kept, when the path is not a readable regular file.
  // An empty file opens with no bytes. `small_pages`: a read maps only the
  // page cache's pages near it (see release_pages), never a whole large
  // block of the file at once.
  bool open(const std::string& host_path, bool small_pages = false);
  Bytes bytes() const { return {static_cast<const unsigned char*>(map_), size_}; }
  // Lets go of the pages read so far (they stay in the page cache and come
  // back when read again), so that they no longer count as our memory.
  void release_pages() const;

 private:
  void* map_ = nullptr;
  std::uint64_t size_ = 0;
};

}  // namespace archivers
