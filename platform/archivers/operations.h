#pragma once
// Testing an archive's members and extracting one member, through the
// reference tools run on a repacked copy (see repack.h): Info-ZIP unzip for
// ZIP, lhasa for LZH, lsar/unar for ARC and PAK. Stored members of every
// family are tested (by the CRC of their data) and written here, as the
// tools would, and so are deflated ZIP members whose streams zlib can judge
// for sure (see member_inflate.h).

#include <string>
#include <vector>

#include "platform/archivers/bytes.h"
#include "platform/archivers/catalogue.h"
#include "platform/archivers/output_format.h"

namespace archivers {

// One row per shown member, in archive order, with the tool's verdict.
// `let_go` (see LetGo) is called now and then as the members are gone over.
std::vector<TestRow> test_members(const Catalogue& cat, Bytes bytes, const LetGo& let_go = {});

struct ExtractOutcome {
  bool ok = false;
  std::string message;   // why nothing was written
  bool no_room = false;  // the disk had no room for the member (see extract_member)
};

// True for a name that can only mean a file in the current directory: not
// empty, no "/", "\", ":" or NUL, not "." or "..".
bool is_plain_file_name(const std::string& name);

// Writes the member's data into one new regular file `file_name` in the
// current directory. An existing regular file of that name is replaced; any
// other kind of file there (a link, a folder, a device) makes it fail; a
// name that differs only in case is the same file, as on DOS. The
// data are checked against the header's length and CRC; on any failure no
// file is left.
//
// Room on the disk: a member whose length, with 16 MiB to spare, the disk
// does not have free, or that is over the file-size limit, is refused
// before a byte is written. The length is then reserved for the file
// (fallocate, its size left as it is), so that extractions running at once
// each take their share in turn and the one the disk cannot also hold is
// refused, rather than all of them writing until the disk is full. A
// member that still comes out short is judged after the fact: a write that
// failed with ENOSPC, EDQUOT or EFBIG, or a tool that stopped short where
// the rest of the length cannot be had now, is a lack of room (`no_room`),
// not a damaged member.
ExtractOutcome extract_member(const Catalogue& cat, Bytes bytes, const Member& member,
                              const std::string& file_name);

}  // namespace archivers
