/*
 * Lays out a whole board on the DOS drives from one Bbs value held in memory. write_bbs first
 * makes the folders, since the files go into them, then writes the configuration, the caller's
 * files, FILESPEC.DAT, the area texts and the door's settings. The encoders produce the contents;
 * the code here settles paths and order. make_directories, area_text_path and write_caller_files
 * also serve bbshost_board, which writes a board piecemeal. No DOS failure is caught here, so it
 * passes to the caller.
 */
#include "tools/bbs_writer.h"

#include "door/filebase/filespec_record.h"
#include "door/start/callinfo.h"
#include "door/start/nodeinfo.h"
#include "platform/dos/dos.h"
#include "shared/arkscope_cfg.h"
#include "shared/configwc_layout.h"
#include "shared/viewcomp_bat.h"
#include "tools/host_records.h"

namespace bbs {

namespace {

// "C:\BBS\" + "NAME" -> "C:\BBS\NAME"; "C:\BBS" + "NAME" -> "C:\BBS\NAME".
std::string in_dir(std::string_view dir, std::string_view name) {
  std::string out(dir);
  // A bare drive stays relative to its current directory ("C:" gives "C:NAME"), and an empty `dir`
  // gives the name alone.
  if (!out.empty() && out.back() != '\\' && out.back() != ':') out.push_back('\\');
  out += name;
  return out;
}

// The directory part of a personal-archive base ("C:\BBS\MYF\MYFILE01.").
std::string directory_of(std::string_view path) {
  // Keeps the last backslash, giving "C:\BBS\MYF\" for the example; a base without one gives "",
  // which write_bbs takes as no folder to make.
  std::size_t slash = path.find_last_of('\\');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

}  // namespace

// Makes every missing level from the top down: "C:\BBS\MYF" tries "C:\BBS", then "C:\BBS\MYF".
void make_directories(dos::Dos& dos, std::string_view dos_dir) {
  std::string path;
  std::string_view rest = dos_dir;
  if (rest.size() >= 2 && rest[1] == ':') {
    path = std::string(rest.substr(0, 2));
    rest.remove_prefix(2);
  }
  const bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  bool first = true;
  while (!rest.empty()) {
    std::size_t end = rest.find_first_of("\\/");
    std::string_view part = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    // Doubled or trailing separators yield empty parts, so "C:\BBS\" makes the same folder as
    // "C:\BBS".
    if (part.empty()) continue;
    if (!first || absolute) path.push_back('\\');
    path += part;
    first = false;
    if (!dos.exists(path)) dos.make_directory(path);
  }
}

std::string area_text_path(const Bbs& bbs, std::size_t index) {
  // Plain joining, unlike in_dir: area_files_dir must already end in a backslash, as must
  // nodeinfo_dir and filespec_dir below.
  return bbs.area_files_dir + "AREA-" + area_letter(index) + ".BBS";
}

void write_caller_files(dos::Dos& dos, const Bbs& bbs) {
  dos.write_file(bbs.nodeinfo_dir + door::nodeinfo::kFileName, encode_nodeinfo(bbs));
  dos.write_file(in_dir(bbs.bbs_dir, door::callinfo::kFileName), join_crlf(callinfo_lines(bbs)));
}

void write_bbs(dos::Dos& dos, const Bbs& bbs) {
  make_directories(dos, bbs.bbs_dir);
  make_directories(dos, bbs.area_files_dir);
  make_directories(dos, bbs.filespec_dir);
  make_directories(dos, bbs.nodeinfo_dir);
  for (const Area& area : bbs.areas) make_directories(dos, area.path);
  if (!bbs.work_path.empty()) make_directories(dos, bbs.work_path);
  // kPersonalOff is a marker, not a path, so it must not reach make_directories.
  if (bbs.myfile_path != shared::kPersonalOff && !directory_of(bbs.myfile_path).empty()) {
    make_directories(dos, directory_of(bbs.myfile_path));
  }

  dos.write_file(in_dir(bbs.bbs_dir, shared::configwc::kFileName), encode_configwc(bbs));
  write_caller_files(dos, bbs);
  dos.write_file(bbs.filespec_dir + door::filespec::kFileName, encode_filespec(bbs.files));
  for (std::size_t i = 0; i < bbs.areas.size() && i < shared::configwc::kMaxAreas; ++i) {
    dos.write_file(area_text_path(bbs, i), join_crlf(bbs.areas[i].text_lines));
  }
  // Written whether or not the file exists, as is the batch file below, whereas bbshost_board
  // keeps existing ones.
  dos.write_file(in_dir(bbs.bbs_dir, shared::kArkscopeCfgName),
                 shared::encode_arkscope_cfg(arkscope_config(bbs)));
  dos.write_file(shared::viewcomp_bat_path(bbs.bbs_dir), shared::encode_viewcomp_bat(bbs.bbs_dir));
}

}  // namespace bbs
