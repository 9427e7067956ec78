#pragma once
// The files the door leaves in the BBS directory at the end of a call in
// which the caller made a personal archive: the notice VIEWCOMP.DAT that
// the host shows the caller, and the hand-off ARKS.DAT for ARKS.EXE.

#include <string>

#include "door/call/call_record.h"

namespace door {

// The eight notice lines, each ending in CR LF: a double-line box that
// names the personal archive (the last 12 characters of myfile_path) and
// says that it is downloaded with the caller's logon password. The
// password itself is never written into the notice. With a 12-character
// name every line of the box is 73 characters wide.
std::string notice_text(const CallRecord& call);

// The six hand-off lines, each ending in CR LF: sysop_name,
// caller_password as read, filespec_dir + "FILESPEC.DAT", myfile_path,
// myfile_area and one blank.
std::string handoff_text(const CallRecord& call);

}  // namespace door
