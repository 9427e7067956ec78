#pragma once
// The companion `arks` (the door runs it as ARKS.EXE from the BBS
// directory): reads ARKS.DAT and adds, or replaces, the personal archive's
// FILESPEC.DAT record so that the host offers it for download.

#include <chrono>
#include <iosfwd>
#include <string>

#include "tools/filespec_lock.h"

namespace dos {
class Clock;
class Dos;
}  // namespace dos

namespace bbs {

// Exit statuses of a run.
inline constexpr int kArksDone = 0;
inline constexpr int kArksFailed = 1;

// One run over the hand-off file at `handoff_path` (a DOS path, normally
// ARKS.DAT in the current directory). A bad hand-off, a missing personal
// archive or a missing FILESPEC.DAT is reported on `errors`, in one line
// naming the file and what is wrong, and FILESPEC.DAT is not touched; so
// is a FILESPEC.DAT that stays locked longer than `patience`. The password
// is never written anywhere but into its record. A hand-off read whole is
// deleted at once, before FILESPEC.DAT is waited for, so the password never
// outlasts the call, whatever becomes of the door meanwhile (the door
// deletes it afterwards too); a file that is no hand-off is left alone.
int run_arks(dos::Dos& dos, dos::Clock& clock, const std::string& handoff_path,
             std::ostream& errors, std::chrono::milliseconds patience = kFilespecPatience);

}  // namespace bbs
