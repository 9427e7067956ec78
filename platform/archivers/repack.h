#pragma once
// Copies chosen members of an archive, their compressed data unchanged, into
// a new archive of the same format whose members are regular files named
// "00001", "00002", ... in the order given. Test and extract run the
// reference tools on such a copy, so that no stored name (a path, a link, a
// wildcard, a duplicate) ever reaches a tool. An ARC copy begins with an
// empty stored member "00000" before them (unar's index 0).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/archivers/bytes.h"
#include "platform/archivers/catalogue.h"

namespace archivers {

// The plain name of the n-th member (from 1) of a repacked archive.
std::string repacked_name(std::size_t n);

// A repacked archive as the pieces it is written from: header bytes of its
// own, and ranges of the original archive (the members' data), so that a copy
// of gigabytes is never held in memory.
struct Repacked {
  struct Piece {
    std::string own;           // used when length is 0
    std::uint64_t offset = 0;  // a range of the original archive
    std::uint64_t length = 0;
  };
  std::vector<Piece> pieces;
};

// The members must be complete (not truncated) and not folders; ZIP members
// must fit 32-bit sizes.
Repacked repack(Format format, const std::vector<const Member*>& members);

// A file in TMPDIR (or /tmp) removed when the object goes.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();
  // Writes the copy, its data taken from `from` (the original archive), to a
  // new temporary file whose name ends in `suffix`.
  bool write(Bytes from, const Repacked& copy, const std::string& suffix);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace archivers
