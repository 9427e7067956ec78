#pragma once
// Copies chosen members of an archive, their compressed data unchanged, into
// a new archive of the same format whose members are regular files named
// "00001", "00002", ... in the order given. Test and extract run the
// reference tools on such a copy, so that no stored name (a path, a link, a
// wildcard, a duplicate) ever reaches a tool.

#include <string>
#include <vector>

#include "platform/archivers/bytes.h"
#include "platform/archivers/catalogue.h"

namespace archivers {

// The plain name of the n-th member (from 1) of a repacked archive.
std::string repacked_name(std::size_t n);

// The members must be complete (not truncated) and not folders; ZIP members
// must fit 32-bit sizes.
std::string repack(Format format, Bytes bytes, const std::vector<const Member*>& members);

// A file in TMPDIR (or /tmp) removed when the object goes.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();
  // Writes the bytes to a new temporary file whose name ends in `suffix`.
  bool write(const std::string& bytes, const std::string& suffix);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace archivers
