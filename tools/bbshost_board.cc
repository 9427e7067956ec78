// bbshost board SETUP DIR: the board set-up from the sysop's text file
// (board_setup.h), written with DIR as drive C.

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "door/filebase/filespec_record.h"
#include "platform/dos/dos.h"
#include "shared/arkscope_cfg.h"
#include "shared/configwc_layout.h"
#include "shared/day_count.h"
#include "shared/viewcomp_bat.h"
#include "tools/bbs_writer.h"
#include "tools/bbshost_commands.h"
#include "tools/board_setup.h"
#include "tools/host_node.h"
#include "tools/host_records.h"

namespace bbs {
namespace {

namespace fs = std::filesystem;

// Status 2 marks a wrong call; failures of the work itself return 1.
int usage() {
  std::cerr << "usage: bbshost board SETUP DIR   (SETUP: the board's text file; DIR: drive C)\n";
  return 2;
}

// Uses the local calendar day. tm_year counts from 1900 and tm_mon from 0, so 124 and 0 mean
// January 2024.
std::int32_t day_of(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<std::int32_t>(
      shared::date_to_day({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}));
}

// Lists the regular files directly in `folder`, without going into subfolders. A folder that
// cannot be opened gives an empty list instead of an error. The order is whatever the directory
// yields.
std::vector<FoundFile> files_in(const std::string& folder) {
  std::vector<FoundFile> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is listed under the link's own
    // name. Entries that cannot be examined are passed over.
    if (::stat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found.push_back({entry.path().filename().string(), st.st_size, day_of(st.st_mtime)});
  }
  return found;
}

}  // namespace

// Works in a fixed order: parse the set-up, merge the old index with the archives found, write the
// board's files, then make the node folders from the board as it stands on disk.
int bbshost_board(const Args& args) {
  if (args.size() != 2) return usage();
  const std::string& setup_path = args[0];
  std::error_code ec;
  // Made absolute and tidied by text alone, so DIR need not exist yet.
  const std::string dir = fs::absolute(args[1], ec).lexically_normal().string();

  std::ifstream in(setup_path, std::ios::binary);
  if (!in) {
    std::cerr << "bbshost board: cannot read " << setup_path << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();

  dos::DriveMap drives = dos::DriveMap::from_environment();
  // Replaces any C drive from the environment and leaves the other drives as they were. It must
  // come before parsing, which is given the same map.
  drives.set('C', dir);
  BoardSetup setup;
  std::string errors;
  // The error code makes an unreadable or missing path count as no folder instead of throwing.
  auto is_folder = [](const std::string& path) {
    std::error_code e;
    return fs::is_directory(path, e);
  };
  // Nothing has been created up to here, so a bad set-up leaves the disk as it was. The errors
  // come as one text with a line for each, and each is printed with the set-up's name before it.
  if (!parse_board_setup(text.str(), drives, is_folder, setup, &errors)) {
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);)
      std::cerr << "bbshost board: " << setup_path << ": " << line << "\n";
    std::cerr << "bbshost board: nothing written\n";
    return 1;
  }

  fs::create_directories(dir, ec);
  dos::Dos dos(drives);
  // A reference, so the records put into b.files below become part of the set-up's own BBS.
  Bbs& b = setup.bbs;
  try {
    make_directories(dos, b.bbs_dir);
    make_directories(dos, b.work_path);
    const std::string filespec = b.filespec_dir + door::filespec::kFileName;
    std::vector<door::FilespecRecord> old;
    // The old records must be read before FILESPEC.DAT is rewritten below, or those to be kept
    // would be lost. A board without the file starts with an empty list.
    if (dos.exists(filespec)) {
      const std::string bytes = dos.read_file(filespec);
      for (std::size_t n = door::filespec::kFirstFileRecord;
           n <= door::filespec_record_count(bytes); ++n)
        old.push_back(*door::read_filespec_record(bytes, n));
    }
    std::vector<std::vector<FoundFile>> found;
    // One list is added for every folder, even an empty one, so a list's position matches its
    // folder's position in the set-up.
    for (const std::string& folder : setup.folders) found.push_back(files_in(folder));
    std::vector<std::string> skipped;
    b.files = index_files(old, found, &skipped);

    dos.write_file(b.bbs_dir + "\\" + shared::configwc::kFileName, encode_configwc(b));
    dos.write_file(filespec, encode_filespec(b.files));
    // Each area's text holds just the area's name as its one line, and replaces any text already
    // there.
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
    Bbs written;
    std::string error;
    // Reads the board back from disk instead of using `b`, since a kept ARKSCOPE.CFG may differ
    // from the set-up. A failure is thrown as a DosError so that the handler below reports it like
    // the others.
    if (!read_board(dos, b.bbs_dir, written, &error)) throw dos::DosError(0, error);
    // The node folders take their caller from the set-up, not from the files read back.
    written.caller = b.caller;
    for (int node = 1; node <= setup.nodes; ++node) make_node(dos, written, node, false);

    std::size_t ours = 0;
    // Each comparison adds 1 or 0. With 10 records, 7 of them under kBoardUploader, the summary
    // says 7 archives found and 3 kept.
    for (const auto& r : b.files) ours += r.uploader == kBoardUploader;
    std::cout << "board " << b.bbs_name << " in " << dir << ": " << b.areas.size() << " area"
              << (b.areas.size() == 1 ? "" : "s") << ", " << b.levels.size() << " level"
              << (b.levels.size() == 1 ? "" : "s") << ", FILESPEC.DAT " << b.files.size()
              << " record" << (b.files.size() == 1 ? "" : "s") << " (" << ours
              << " archives found, " << b.files.size() - ours
              << " kept), node folders NODE1 to NODE" << setup.nodes << "\n";
    // Names left out of the index are only reported; they do not change the exit status.
    for (const std::string& s : skipped)
      std::cout << "  not indexed (the name is longer than 8.3): area " << s << "\n";
  } catch (const dos::DosError& e) {
    // Files written before the error remain, and a later run reads the FILESPEC.DAT it then finds
    // as the old index.
    std::cerr << "bbshost board: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace bbs
