#pragma once
// A folder of the call's own for the members it extracts. The archivers
// extract into the current directory under the member's own name, and the
// door deletes any file of that name first; run in the work directory,
// that would let an archive's member named like a scratch file (QX!-VVV),
// like a host file (CONFIGWC.BBS, ARKSCOPE.CFG, NODEINFO.DAT, a log, when
// the sysop made the work directory the BBS directory) or like another
// node's file delete or replace it. Inside a folder that this call made,
// nothing but the call's own extractions can be touched.
//
// Menus R and C make one for the time they run; the folder and what is in
// it go when the menu returns, and also when the call ends in the middle
// (the destructor runs while the call's end unwinds). The door holds the
// folder's lock (dos::OwnedFolder) while it has it, so a door killed
// outright leaves a folder whose lock is free, which the next call's
// start-up removes (remove_dead_extract_folders), and a live door's folder
// is never taken from it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/dos/owned_folder.h"
#include "platform/dos/runner.h"

namespace door {

class ExtractFolder {
 public:
  // Makes the folder below the current directory (the work directory): the
  // first of QX!-X000 to QX!-X999 that does not exist yet. Making a
  // directory fails when it exists, so two calls that share a work
  // directory never share a folder. NoFreeFolder when every name is taken,
  // DosError when the folder cannot be made.
  ExtractFolder(dos::Dos& dos, dos::ProgramRunner& runner);
  ExtractFolder(const ExtractFolder&) = delete;
  ExtractFolder& operator=(const ExtractFolder&) = delete;
  // Deletes the files in the folder and the folder; failures are ignored
  // (it may already be gone with the directory around it).
  ~ExtractFolder();

  // The folder's DOS path ("C:\WORK\QX!-X000").
  const std::string& path() const { return path_; }
  // The DOS path of a file in the folder.
  std::string file(std::string_view name) const;

  // Runs an archiver command with the folder as the current directory, so
  // that the member lands there and the command's output file (a relative
  // name) too, then goes back. The command's archive (its second
  // argument, as the command table builds every command) is made an
  // absolute DOS path first, so a path relative to the work directory
  // still names the same archive. Returns the runner's status.
  int run(dos::Command command);

  // Extracts one member by `command` (an extract command of the command
  // table for `member`): deletes any file named `member` in the folder
  // (none is no error), then runs the command. The member is left under
  // its own name, the command's redirected output beside it. A name that
  // is not a plain file name (a drive, a folder, "." or "..") is not
  // extracted at all.
  // Gives the command's status (0 also when the name was refused).
  int extract(const dos::Command& command, std::string_view member);
  // Extracts as extract() does, then asks whether the work folder failed it
  // when the archiver did not succeed or left no member file: "" when the
  // member is there or the folder is not to blame (a damaged archive is the
  // caller's to see as such), else the folder's problem, and whatever part
  // of the member the archiver wrote is deleted, so that a cut-off member is
  // never taken for one. An archiver that ended with dos::kExitNoRoom had no
  // room for the member: the folder is full (scratch_folder_full), whatever
  // room there is by now. Any other failure is probed
  // (scratch_folder_problem).
  std::string extract_or_folder_problem(const dos::Command& command, std::string_view member);
  // Gives an extracted member the scratch name `scratch` (QX!-RRR,
  // QX!-CCC): deletes the file of that name (the redirected output; none is
  // no error) and renames the member's file to it. DosError 53 (file not
  // found) when the member was not extracted.
  void rename_to(std::string_view member, std::string_view scratch);

 private:
  void remove_if_there(std::string_view name);

  dos::Dos& dos_;
  dos::ProgramRunner& runner_;
  std::string path_;
  dos::OwnedFolder owned_;
};

// Every name QX!-X000 to QX!-X999 is taken (by live doors, or by entries
// that are no dead door's folder).
class NoFreeFolder : public dos::DosError {
 public:
  using dos::DosError::DosError;
};

// Removes the extraction folders in the current directory (the work
// directory) whose doors have ended, with what they left in them; a live
// door's folder stays. Never fails.
void remove_dead_extract_folders(const dos::Dos& dos);

// Makes the call's extraction folder in `folder` unless it is there: "" when
// it is; the work folder's problem (scratch_folder_problem) when the work
// folder is full or read-only and none can be made, or that no name is
// free ("no extraction folder QX!-X000 to QX!-X999 is free in C:\WORK").
// Any other failure is the DosError it was.
std::string make_extract_folder(std::optional<ExtractFolder>& folder, dos::Dos& dos,
                                dos::ProgramRunner& runner);

// A DOS path that names the same file from any directory: as it stands
// when it has a drive and starts at the root, else resolved from the
// current directory.
std::string absolute_dos_path(const dos::Dos& dos, std::string_view path);

}  // namespace door
