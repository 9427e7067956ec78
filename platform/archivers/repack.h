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
// own (all in one block), and ranges of the original archive (the members'
// data), so that a copy of gigabytes is never held in memory.
struct Repacked {
  struct Piece {
    bool own = false;  // a range of `own` rather than of the original archive
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
  };
  std::string own;
  std::vector<Piece> pieces;
};

// The copies of each format (the format rows' `repack`). The members must
// be complete (not truncated) and not folders; ZIP members must fit 32-bit
// sizes.
Repacked repack_zip(const std::vector<const Member*>& members);
Repacked repack_lzh(const std::vector<const Member*>& members);
Repacked repack_arc(const std::vector<const Member*>& members);

// As repack_zip(), with marker_text(marker, n) made in front of member
// n (from 1) and marker_text(marker, count + 1) after the last, so that in
// what `unzip -p` makes of the copy each member's bytes lie between two
// markers. A stored or deflated member carries its marker in its own data
// (in front of its bytes, or as a stored block in front of its deflate
// stream), so unzip makes the two in one go; a member of another method
// gets a stored member holding it in front of it. `marker` should be random
// bytes: no member's data can then hold it. At most 32,000 members (the
// copy's directory counts its entries in 16 bits).
Repacked repack_zip_marked(const std::vector<const Member*>& members, const std::string& marker);
// `marker` followed by n in twelve digits.
std::string marker_text(const std::string& marker, std::size_t n);

// The copy a tool is run on, given to the tool as its descriptor 3 and
// named "/dev/fd/3": a file in memory when it is small (no file system work
// to make and remove it), else a file in TMPDIR (or /tmp) that has no name
// there (O_TMPFILE, or unlinked as soon as it is made). Either way it goes
// with the last process that holds it, the stand-in or its tool, however
// they end: a stand-in killed outright (SIGKILL) leaves nothing behind.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();
  // Writes the copy, its data taken from `from` (the original archive).
  bool write(Bytes from, const Repacked& copy);
  // The name to give the tool, with pass_fd() as its descriptor 3.
  const std::string& path() const { return path_; }
  int pass_fd() const { return fd_; }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace archivers
