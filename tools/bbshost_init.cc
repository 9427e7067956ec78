/*
 * Writes a demo BBS into a host folder that stands for DOS drive C. Arguments are checked first,
 * with exit code 2 for a wrong command line; a missing archives folder or an exception from the
 * set-up itself gives 1. The archives folder comes from --data or, failing that, from a search
 * relative to the running executable, so the current directory does not matter for it.
 */
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "platform/dos/runner.h"
#include "tools/bbshost_commands.h"
#include "tools/demo_bbs.h"

namespace bbs {

namespace fs = std::filesystem;

std::string program_dir() {
  std::error_code ec;
  // The error_code overload reports a failed read instead of throwing; the folder then falls back
  // to ".".
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return self.parent_path().string();
}

std::string default_data_dir() {
#ifdef ARKS_TESTDATA_DIR
  if (fs::is_directory(ARKS_TESTDATA_DIR)) return ARKS_TESTDATA_DIR;
#endif
  // bin/ of a build directory inside the source tree, or of an installed
  // prefix (cmake --install puts the archives in share/arkscope/data).
  for (const char* up : {"../../tests/data", "../tests/data", "../share/arkscope/data"}) {
    // With the program in /opt/x/bin, the last entry gives /opt/x/bin/../share/arkscope/data,
    // returned without the ".." as /opt/x/share/arkscope/data.
    fs::path candidate = fs::path(program_dir()) / up;
    if (fs::is_directory(candidate)) return fs::weakly_canonical(candidate).string();
  }
  // Empty means not found; bbshost_init turns that into an error unless --data is given.
  return "";
}

int bbshost_init(const Args& args) {
  std::string dir;
  DemoOptions options{default_data_dir(), program_dir()};
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A --data with nothing after it fails this test and ends in the unexpected-argument branch,
    // as does a second folder.
    if (args[i] == "--data" && i + 1 < args.size()) {
      options.data_dir = args[++i];
    } else if (dir.empty() && !args[i].starts_with("-")) {
      dir = args[i];
    } else {
      std::cerr << "bbshost init: unexpected argument " << args[i] << "\n";
      return 2;
    }
  }
  if (dir.empty()) {
    std::cerr << "usage: bbshost init DIR [--data DIR]\n";
    return 2;
  }
  if (options.data_dir.empty()) {
    std::cerr << "bbshost init: cannot find the archives directory (tests/data); give --data DIR\n";
    return 1;
  }
  try {
    fs::create_directories(dir);
    // canonical needs an existing path, so the folder is created first.
    const fs::path root = fs::canonical(dir);
    dos::DriveMap drives;
    drives.set('C', root.string());
    dos::Dos dos(drives, 'C');
    dos::SpawnRunner runner(dos);
    dos::SystemClock clock;
    DemoResult result = init_demo(dos, runner, clock, options);
    std::cout << "Demo BBS \"" << result.bbs.bbs_name << "\" written to " << root.string()
              << " (drive C:, BBS in C:\\BBS, " << result.bbs.areas.size() << " file areas, "
              << result.bbs.files.size() << " file records)\n";
    if (!result.pak_area) {
      std::cout << "No pak program beside bbshost: the PAK area is left out.\n";
    }
    std::cout << "Run calls with DOS_DRIVE_C=" << root.string() << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "bbshost init: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace bbs
