#pragma once
// The demo BBS: a complete host with several file areas of real archives,
// a caller with time to spare, and the door installed. `bbshost init` and
// the end-to-end tests build it.

#include <cstdint>
#include <string>
#include <vector>

#include "shared/bbs_model.h"

namespace dos {
class Clock;
class Dos;
class ProgramRunner;
}  // namespace dos

namespace bbs {

// A member of an archive that init makes from text ("DOCS/MANUAL.TXT" is a
// member in a folder).
struct DemoMember {
  std::string name;
  std::vector<std::string> lines;
};

// How one archive of the demo comes to be: copied from the data directory,
// or made at init time from members by an archiver.
struct DemoArchive {
  enum class Source { kCopy, kZip, kPak };
  std::string name;  // the file's name in its area ("GAMES.ICE")
  Source source = Source::kCopy;
  std::string copy_of;              // kCopy: file name in the data directory
  std::vector<DemoMember> members;  // kZip, kPak
  std::size_t record = 0;           // index of its entry in Bbs::files
};

struct DemoPlan {
  Bbs bbs;
  // archives[i] lies in the area of its FILESPEC record.
  std::vector<DemoArchive> archives;
};

// The demo at a moment: today's day count and the seconds since midnight;
// the caller's log-off is 60 minutes later. File sizes are 0 until init
// makes the files. The PAK area (the last letter) is only there when
// `with_pak` is set.
DemoPlan demo_plan(std::int32_t today, double now_seconds, bool with_pak);

struct DemoOptions {
  std::string data_dir;  // host directory holding the era's archives (tests/data)
  std::string bin_dir;   // host directory of the programs: arks (ARKS.EXE) and pak
};

struct DemoResult {
  Bbs bbs;                // as written, sizes filled in
  bool pak_area = false;  // false when no pak program was found in bin_dir
};

// Writes the demo onto the DOS drives of `dos` (the BBS at C:\BBS): the
// archives (Info-ZIP `zip` and `pak` run through `runner`), every host
// file, ARKSCOPE.CFG, VIEWCOMP.BAT, and ARKS.EXE as a symbolic link to
// bin_dir's `arks`. Throws dos::DosError or std::runtime_error with a
// message naming what failed.
DemoResult init_demo(dos::Dos& dos, dos::ProgramRunner& runner, dos::Clock& clock,
                     const DemoOptions& options);

}  // namespace bbs
