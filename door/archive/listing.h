#pragma once
// parse_listing: list the current archive with its archiver and fill the
// member table from what it printed.

#include <string>

#include "door/archive/listing_parser.h"
#include "door/call/call_record.h"
#include "door/call/member_table.h"
#include "platform/dos/dos.h"
#include "platform/dos/runner.h"

namespace door {

// Lists `call.archive_path` with the list command of the family that the
// last four characters of `call.archive_name` name, its output redirected to
// QX!-VVV in the current DOS directory (the work directory), and parses that
// file into `table` (see parse_listing_text).
//
// A name without an archive ending gives kNotArchive at once: nothing runs,
// member_count and data_start are 0 and an existing QX!-VVV stays as it was.
// On kListed, unless `call.myfile_typed` is set or the personal archive is
// off, the family's text ("ZIP", "PAK" or "ICE") is appended to
// `call.myfile_path`; the start-up check sets myfile_typed after its parse,
// so only the call's first listing does this (on every node, node 0 too).
//
// The listing file is left behind for the verbose listing. Callers must act
// on the result: start-up ends the call on kNotAvailable or kNotArchive, a
// switch of archive restores the previous one.
//
// kCutShort when the archiver did not finish the listing (it exited with a
// status other than 0, or the listing has no totals line), or left none or
// an empty one in a work folder that is full or cannot be written: the
// table is empty then, and `problem` (when given) says why ("the work
// folder C:\WORK is full"). Only the listing's head (the lines the parse
// can use) and its last bytes are read, whatever its size.
//
// Throws dos::DosError 53 when the archiver left no listing file (it could
// not be started) and 62 when the listing is empty, in a work folder that
// takes files; both are for the door's error trap.
ListingResult parse_listing(CallRecord& call, MemberTable& table, dos::Dos& dos,
                            dos::ProgramRunner& runner, std::string* problem = nullptr);

}  // namespace door
