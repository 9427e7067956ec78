// bbshost board SETUP DIR: the board set-up from the sysop's text file
// (board_setup.h), written with DIR as drive C.

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/dos/dos.h"
#include "shared/arkscope_cfg.h"
#include "shared/bbs_writer.h"
#include "shared/configwc_layout.h"
#include "shared/day_count.h"
#include "shared/filespec_record.h"
#include "shared/host_records.h"
#include "shared/viewcomp_bat.h"
#include "tools/bbshost_commands.h"
#include "tools/board_filebase.h"
#include "tools/board_folder.h"
#include "tools/board_setup.h"
#include "tools/filespec_lock.h"
#include "tools/host_node.h"

namespace bbs {
namespace {

namespace fs = std::filesystem;

// Status 2 marks a wrong call; failures of the work itself return 1.
int usage() {
  std::cerr << "usage: bbshost board SETUP DIR   (SETUP: the board's text file; DIR: drive C)\n";
  return 2;
}

// FILESPEC.DAT made again from the areas' folders, under the lock that
// arks takes, so that a personal archive's record written meanwhile is read
// and kept, never lost. False (told) when another program held the lock.
bool write_filebase(dos::Dos& dos, const BoardSetup& setup, FilebaseUpdate& update) {
  const Bbs& b = setup.bbs;
  // The folders are read (archives probed, FILE_ID.DIZ taken out) before
  // the lock is taken: arks never waits on that.
  std::vector<AreaFolder> folders;
  std::vector<std::string> notes;
  for (std::size_t i = 0; i < b.areas.size(); ++i) {
    const AreaFolderPlace place{area_letter(i), b.areas[i].path,
                                b.myfile_area == std::string(1, area_letter(i))};
    folders.push_back({read_area_folder(dos, place, own_bin_dir(), notes), place.personal});
  }
  const std::string filespec = b.filespec_dir + door::filespec::kFileName;
  auto make = [&](std::string_view old) {
    update = update_filebase(old, folders);
    update.notes.insert(update.notes.begin(), notes.begin(), notes.end());
    return update.bytes;
  };
  if (replace_filespec(dos, filespec, make, kFilespecPatience)) return true;
  std::cerr << "bbshost board: " << filespec << " stayed locked by another program for "
            << kFilespecPatience.count() / 1000 << " s; nothing written\n";
  return false;
}

void print_summary(const Bbs& b, const std::string& dir, const FilebaseUpdate& update, int nodes) {
  auto plural = [](std::size_t n) { return n == 1 ? "" : "s"; };
  const std::size_t records = update.bytes.size() / door::filespec::kRecordSize - 1;
  std::cout << "board " << b.bbs_name << " in " << dir << ": " << b.areas.size() << " area"
            << plural(b.areas.size()) << ", " << b.levels.size() << " level"
            << plural(b.levels.size()) << ", FILESPEC.DAT " << records << " record"
            << plural(records) << " (" << update.found << " archives found, " << update.kept
            << " kept"
            << (update.blank ? ", " + std::to_string(update.blank) + " naming no file" : "")
            << "), node folders NODE1 to NODE" << nodes << "\n";
  for (const std::string& note : update.notes)
    std::cerr << "bbshost board: warning: " << note << "\n";
}

}  // namespace

int bbshost_board(const Args& args) {
  if (args.size() != 2) return usage();
  const std::string& setup_path = args[0];
  std::error_code ec;
  const std::string dir = fs::absolute(args[1], ec).lexically_normal().string();

  std::ifstream in(setup_path, std::ios::binary);
  if (!in) {
    std::cerr << "bbshost board: cannot read " << setup_path << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();

  dos::DriveMap drives = dos::DriveMap::from_environment();
  drives.set('C', dir);
  BoardSetup setup;
  std::string errors;
  auto is_folder = [](const std::string& path) {
    std::error_code e;
    return fs::is_directory(path, e);
  };
  if (!parse_board_setup(text.str(), drives, is_folder, setup, &errors)) {
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);)
      std::cerr << "bbshost board: " << setup_path << ": " << line << "\n";
    std::cerr << "bbshost board: nothing written\n";
    return 1;
  }

  fs::create_directories(dir, ec);
  dos::Dos dos(drives);
  Bbs& b = setup.bbs;
  try {
    make_directories(dos, b.bbs_dir);
    make_directories(dos, b.work_path);
    FilebaseUpdate update;
    if (!write_filebase(dos, setup, update)) return 1;

    dos.write_file(b.bbs_dir + "\\" + shared::configwc::kFileName, encode_configwc(b));
    for (std::size_t i = 0; i < b.areas.size(); ++i)
      dos.write_file(area_text_path(b, i), b.areas[i].name + "\r\n");
    // The caller's files and the door's own settings are the first call's
    // and the installer's: written only when there are none.
    if (!dos.exists(b.nodeinfo_dir + "NODEINFO.DAT") || !dos.exists(b.bbs_dir + "\\CALLINFO.BBS"))
      write_caller_files(dos, b);
    const std::string cfg = b.bbs_dir + "\\" + shared::kArkscopeCfgName;
    if (!dos.exists(cfg)) dos.write_file(cfg, shared::encode_arkscope_cfg(arkscope_config(b)));
    if (!dos.exists(shared::viewcomp_bat_path(b.bbs_dir)))
      dos.write_file(shared::viewcomp_bat_path(b.bbs_dir), shared::encode_viewcomp_bat(b.bbs_dir));

    // Each node's folder, for a host that runs the door there itself: the
    // board as written (with ARKSCOPE.CFG as kept), the node's number, work
    // folder and personal archive; a caller's files only where none are.
    dos::Result<Bbs> read = read_board(dos, b.bbs_dir);
    if (!read) throw dos::DosError(0, read.reason());
    Bbs& written = *read;
    written.caller = b.caller;
    for (int node = 1; node <= setup.nodes; ++node) make_node(dos, written, node, false);

    print_summary(b, dir, update, setup.nodes);
  } catch (const dos::DosError& e) {
    std::cerr << "bbshost board: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace bbs
