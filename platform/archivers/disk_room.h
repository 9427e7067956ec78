#pragma once
// Room on the disk for what a stand-in writes: what is free, whether the
// file-size limit allows a length, and taking room for a file before it is
// written, so that writers running at once each get their share or are
// refused at the start rather than failing half-way.

#include <cstdint>
#include <string>

namespace archivers {

// A write that failed for want of room: a full disk (ENOSPC), a quota
// (EDQUOT), the file-size limit (EFBIG).
bool no_room_error(int err);

// The bytes free to this process on the disk of `path`; all of them when
// that cannot be told (the write will say).
std::uint64_t free_bytes(const std::string& path);

// Whether a file of `length` bytes is within the process's file-size limit.
bool within_size_limit(std::uint64_t length);

// Takes bytes `from` to `length` of the disk for the open file `fd`, its
// size left as it is (fallocate with FALLOC_FL_KEEP_SIZE): false when the
// disk, a quota or the file-size limit refuses them. Where the file system
// has no fallocate, the disk of `path` (the file's folder) is asked how much
// it has free.
bool take_room(int fd, std::uint64_t from, std::uint64_t length, const std::string& path);

// Whether the folder `dir` could take a new file of `length` bytes now:
// taken and given back at once by an unnamed file there (O_TMPFILE), else
// by what the disk has free.
bool room_in_folder(const std::string& dir, std::uint64_t length);

}  // namespace archivers
