#pragma once
// ARKSINST's run: it reads CONFIGWC.BBS from the BBS directory, asks the
// sysop four questions in a window, and writes ARKSCOPE.CFG and
// VIEWCOMP.BAT there. One straight run of seventeen steps, drawn with the
// window kit on the screen model.

#include <string>

#include "installer/install_files.h"
#include "platform/console/line_editor.h"
#include "platform/console/screen.h"
#include "platform/console/window.h"

namespace installer {

// Exit codes. A missing CONFIGWC.BBS ends with kExitOk, as the sysop only
// has to run the installer in the right directory.
enum ExitCode : int {
  kExitOk = 0,
  kExitNoMemory = 1,     // a window could not be made or shown
  kExitBadConfigwc = 2,  // CONFIGWC.BBS is shorter than one record
  kExitWriteFailed = 3,  // ARKSCOPE.CFG or VIEWCOMP.BAT could not be written
  kExitNoKeyboard = 4,   // the keyboard went away or Ctrl+C: nothing written
};

inline constexpr const char* kNoMemoryText = "ERROR: Insufficient Memory to open Display Window";
inline constexpr const char* kNoConfigwcText =
    "ERROR - CONFIGWC.BBS does not exist in this sub-directory!";
inline constexpr const char* kTitleText =
    "ArksInst - The Arkscope To Wildcat 2.xx Installation Program";
inline constexpr const char* kDoneText = "VIEWCOMP.BAT Created";

// What the run works on. The line editor must read from the keyboard that
// the sysop types on; the window kit draws on `screen`.
struct InstallerParts {
  console::Screen& screen;
  console::WindowKit& windows;
  console::LineEditor& editor;
  InstallFiles& files;
  int video_mode;  // console::kColourTextMode chooses the colour set
};

struct InstallerResult {
  int exit_code = kExitOk;
  std::string message;  // the error text shown, "" on success
};

// Runs the installer to its end. Nothing is written before the four answers
// are in; each output file is then written whole, ARKSCOPE.CFG first. A
// failure shows its message in the error attribute (row 23, or row 1 for
// CONFIGWC.BBS) and ends the run with its exit code, leaving the cursor on
// the line below the windows.
InstallerResult run_installer(InstallerParts& parts);

}  // namespace installer
