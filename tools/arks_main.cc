// arks: the companion the door runs as ARKS.EXE from the BBS directory at
// the end of a call in which the caller made a personal archive. It reads
// ARKS.DAT there (or the hand-off file named as its one argument) and
// offers the personal archive for download in FILESPEC.DAT. Quiet when it
// succeeds; one line on standard error and status 1 when it cannot.

#include <csignal>
#include <iostream>

#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "tools/arks_handoff.h"
#include "tools/arks_run.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: arks [HANDOFF-FILE]   (default: ARKS.DAT in the current directory)\n";
    return bbs::kArksFailed;
  }
  // A file-size limit is then a failed write, told and undone like a full
  // disk, instead of the end of the run with part of a record written.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    dos::Dos dos = dos::Dos::at_working_directory(dos::DriveMap::from_environment());
    dos::SystemClock clock;
    return bbs::run_arks(dos, clock, argc == 2 ? argv[1] : bbs::kHandoffFileName, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "arks: " << e.what() << "\n";
    return bbs::kArksFailed;
  }
}
