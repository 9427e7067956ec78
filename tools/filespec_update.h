#pragma once
// Adding or replacing one record of FILESPEC.DAT in place, the way several
// nodes can do it at once: the whole file is locked (filespec_lock.h) while
// the record's place is found and the record is written (lock, find, write,
// unlock), so that no record is torn, lost or written twice. The readers of
// the file (the door, the host) take no lock; a record is always written
// whole in one write at its own place.

#include <chrono>
#include <cstddef>
#include <string_view>

#include "shared/filespec_reader.h"
#include "shared/filespec_record.h"

namespace dos {
class Dos;
}

namespace bbs {

// Where the record for a file name goes: the first record from 2 on whose
// name is `name` with case ignored (DOS names are one file in any case),
// else a new record after the last whole one. A torn record at the end is
// no record: a new one takes its place.
struct Placement {
  std::size_t number = door::filespec::kFirstFileRecord;
  bool replaces = false;
};
Placement place_record(door::ByteSource& filespec, std::string_view name);

struct UpdateResult {
  bool written = false;  // false: another program held the lock all along
  Placement placement;
};

// Writes `record` into the existing FILESPEC.DAT at `dos_path`: over the
// record with its name (keeping the bytes no field describes), or as a new
// record at the end (after a header record 1 of zero bytes when the file
// has none). Waits up to `patience` for the lock (lock_filespec, the lock
// `bbshost board` takes too). dos::DosError when the file is missing (53)
// or cannot be read or written: the file is then as it was, a write that
// failed part-way (a full disk) undone and the file cut back to its length.
UpdateResult put_filespec_record(const dos::Dos& dos, std::string_view dos_path,
                                 const door::FilespecRecord& record,
                                 std::chrono::milliseconds patience);

}  // namespace bbs
