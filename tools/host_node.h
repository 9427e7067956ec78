#pragma once
// What the host does around one call on one node: read back the BBS it
// runs, give the caller fresh minutes, find the archive to view, set up a
// node's own directory, and start the door through VIEWCOMP.BAT.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/result.h"
#include "shared/bbs_model.h"

namespace dos {
class Dos;
class DriveMap;
}  // namespace dos

namespace bbs {

// The BBS home that `bbshost init` makes and the host runs from.
inline constexpr const char* kHomeDir = "C:\\BBS";

// The BBS described by the files in `bbs_dir` (CONFIGWC.BBS, NODEINFO.DAT,
// CALLINFO.BBS, ARKSCOPE.CFG), read through the door's own readers. Only
// what the caller's files and a node's directory need is filled (no file
// records, no area texts). Why not when a file is missing or damaged.
dos::Result<Bbs> read_back(dos::Dos& dos, std::string_view bbs_dir);
// The board alone, as a host that brings its own caller needs it:
// CONFIGWC.BBS and ARKSCOPE.CFG (the caller is left as Caller{}).
dos::Result<Bbs> read_board(dos::Dos& dos, std::string_view bbs_dir);

// The caller's log-off moved to `minutes` from now by the host's clock
// (past midnight it falls on tomorrow's date; a negative count gives a
// log-off already past).
void give_minutes(Caller& caller, int minutes);

// The DOS path of the archive to view. `arg` with a drive or a backslash is
// taken as a DOS path as it stands; a bare file name (a host name or a DOS
// short name) is looked for in the BBS's file areas, in letter order
// (case-insensitively); an empty `arg` picks the first archive (.ZIP, .ARC,
// .PAK, .ICE) of the first area that has one. The path found names the file
// by its DOS name. "" when nothing was found.
std::string find_archive(const dos::Dos& dos, const Bbs& bbs, std::string_view arg);
// The DOS path of an archive named by its host path ("/srv/files/x.zip"),
// as the board set-up names its folders (bbshost board): the drive of
// `drives` whose host directory holds it (a letter of its own, else the
// first free one, which is the host's root), the rest in capitals with
// backslashes. Why not when no drive holds it.
dos::Result<std::string> archive_from_host_path(const dos::DriveMap& drives,
                                                const std::string& host_path);
// Whether a file name ends in .ZIP, .ARC, .PAK or .ICE (any case): an
// archive the door views.
bool is_archive_name(std::string_view name);

// Makes node `node`'s own BBS directory C:\NODEn beside the shared one:
// CONFIGWC.BBS with the node's number, NODEINFO.DAT and CALLINFO.BBS for
// its caller, ARKSCOPE.CFG with the node's own work directory C:\WORKn and
// personal archive MYFILEnn., VIEWCOMP.BAT, and an empty VIEWCOMP.DAT (no
// earlier call's notice survives a door that was killed). File areas, FILESPEC.DAT
// and the personal-archive directory stay shared. Returns the node's BBS
// description. With `caller_files` false, NODEINFO.DAT and CALLINFO.BBS are
// written only where there are none (a board set-up made again while a
// host's caller may be on the node).
Bbs make_node(dos::Dos& dos, const Bbs& shared_bbs, int node, bool caller_files = true);

// The DOS path of the notice the door leaves its caller in `node`'s BBS
// directory (VIEWCOMP.DAT): emptied before a call, read by the host after it.
std::string node_notice_path(const Bbs& node);

// How to start the door for one call.
struct DoorStart {
  std::string drive_c;  // host directory of drive C
  std::string bin_dir;  // where dos, arkscope and the archivers are
  std::string bbs_dir;  // DOS path of the directory VIEWCOMP.BAT is in
  std::string archive;  // DOS path handed to VIEWCOMP.BAT
  int line_fd = -1;     // the caller's line, passed as descriptor 3; -1 for none
  int com_port = 1;     // the COM port (1 to 4) the BBS gives the node: DOS_COM<n> names the line
  bool telnet = false;  // the line is a telnet socket
  bool utf8 = false;    // the caller's terminal speaks UTF-8 (DOS_COM<n>_CHARSET=utf8)
  // The caller's screen as the host learned it at connect (telnet NAWS);
  // 0 x 0 when it did not (DOS_COM<n>_WINDOW=COLSxROWS otherwise).
  int window_cols = 0, window_rows = 0;
  bool console = false;      // the door may take this terminal as the sysop's console
  std::string console_path;  // else a terminal device for the sysop's console ("" for none)
  // The door gets a process group of its own (its pid) and, when standard
  // input is the controlling terminal, the terminal's foreground: signals
  // meant for the door then reach it and nothing else of the host's job.
  bool own_group = false;
};

// Forks and runs "dos /C VIEWCOMP.BAT archive" in the BBS directory with
// DOS_DRIVE_C, PATH (bin_dir first), DOS_COM<com_port> (fd:3 or telnet:3)
// and DOS_COM<com_port>_CHARSET when there is a line (and
// DOS_COM<com_port>_WINDOW when the caller's size is known), and DOS_CONSOLE (none
// unless `console` or a `console_path`, which it then names); every other
// DOS_COM<n> of this environment is left out. Never through a shell. The
// child starts with SIGHUP and SIGTERM ignored, which the door (and only the
// door) takes back. Gives the child's pid, or why it has none.
dos::Result<pid_t> start_door(const DoorStart& start);

// Whether a remote call can go to the door on this node; why not when
// CONFIGWC.BBS gives it no COM port of 1 to 4, so the door would never read
// the caller's line (0 is a local node).
dos::Outcome remote_port_usable(const Bbs& bbs);

// Makes this process's group the foreground of the terminal on `fd` again
// (after a door that had its own group); harmless when `fd` is no
// controlling terminal.
void take_terminal_back(int fd);

// The directory of the running program (for bin_dir).
std::string own_bin_dir();

// The last `count` lines of a text file (CR LF or LF) within its last 64 KiB,
// or none when it is missing or not a regular file.
std::vector<std::string> last_lines(const std::string& host_path, std::size_t count);

}  // namespace bbs
