#pragma once
// The listing parsers: an archiver's listing, as bytes, into the member
// table and a result. Pure: no file and no archiver is touched here.

#include <string_view>

#include "door/archive/family.h"
#include "door/archive/member_entry.h"
#include "door/call/member_table.h"

namespace door {

// The value `listing_result` takes.
enum class ListingResult {
  kListed = 0,        // the table holds the listing's entries (possibly none)
  kNotAvailable = 1,  // the archiver could not find or read the archive
  kNotArchive = 2,    // the name has no archive ending; nothing was run
  kCutShort = 3,      // the archiver did not finish the listing (a full disk)
};

// Parses a listing of the family's list command. Sets member_count and
// data_start to 0, then reads the bytes line by line the DOS way (a line
// ends at CR, an LF right after it belongs to that end, a lone LF stays in
// the line) and stores data lines in slots 1 upward:
//  - ZIP: a line beginning "PKUNZIP: can't find:", or a 6th line beginning
//    "PKUNZIP:", gives kNotAvailable. Lines after the header rule line
//    (" ------  ------") are data lines; data_start is that rule's number + 1.
//  - PAK: a line whose first 9 characters are "Could not" or "ARCfile c" gives
//    kNotAvailable; every line from the 4th on is a data line.
//  - ICE: a listing of exactly 2 bytes gives kNotAvailable. Lines after the
//    header rule line ("--------------  --------") are data lines.
// Failure texts are tested before the end, so one on the last line still
// counts; the last line (the totals) is never stored, so the last entry is
// the closing rule line. A listing without a header rule line gives kListed
// and an empty table. The parse stops with kListed once 998 slots are
// written. kNone gives kNotArchive with the table's counts at 0.
//
// Throws dos::DosError 62 (input past end) when the listing holds no line:
// the door's error trap decides what an empty listing means.
ListingResult parse_listing_text(ArchiveFamily family, std::string_view listing,
                                 MemberTable& table);

// Whether the end of a listing (its last bytes, at least its last two
// lines) is the end the family's list command always writes: a last line
// ending in CR LF that is the totals line: for ZIP after the closing rule
// (" ------" and blanks where the header rule has its second field), for
// ICE after a rule and giving the count of files ("  3 files"), and for PAK
// beginning "Total".
// A listing whose archiver stopped early (its output file full) has none.
bool listing_has_totals(ArchiveFamily family, std::string_view listing_end);

}  // namespace door
