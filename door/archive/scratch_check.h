#pragma once
// Why a scratch file in the work directory came out short or not at all:
// the work folder is full, read-only or cannot be written. Asked after an
// archiver's output file is missing, empty or cut off, so that the log
// names the cause rather than calling the archive not available.

#include <string>

#include "platform/dos/dos.h"

namespace door {

// The scratch file the check writes (and removes) in the current DOS
// directory; a "QX!" name, so the end-of-call clean-up takes one that a
// killed door left.
inline constexpr const char* kProbeFile = "QX!-DSK";

// Writes a few kilobytes to kProbeFile in the current directory and removes
// it. "" when that works; otherwise the folder and what is wrong with it:
// "the work folder C:\WORK is full" (no room, a quota, a file-size limit),
// "the work folder C:\WORK is read-only", or "the work folder C:\WORK cannot
// be written (<the DOS message>)".
std::string scratch_folder_problem(dos::Dos& dos);

// The same probe in the folder `folder` (a DOS path), the texts naming it
// as `label` + " " + folder ("the personal archives' folder C:\BBS\MYF is
// full").
std::string folder_problem(dos::Dos& dos, const std::string& folder, const std::string& label);

// The problem of a work folder that had no room, as scratch_folder_problem
// words it ("the work folder C:\WORK is full"), without a probe: for an
// archiver that said so itself (exit status dos::kExitNoRoom). A probe made
// afterwards can find room that the failed work, or another call's, has
// given back since.
std::string scratch_folder_full(const dos::Dos& dos);
// The same for the folder `folder` called `label`, as folder_problem.
std::string folder_full(const std::string& folder, const std::string& label);

}  // namespace door
