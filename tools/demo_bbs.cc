/*
 * Builds in memory the whole plan of a demo board: its settings, areas, levels, one caller, the
 * FILESPEC records and a recipe for each archive. demo_plan calls add for every archive, which
 * puts a record in Bbs::files and a recipe in DemoPlan::archives and ties the two by index.
 * init_demo later walks the recipes, makes or copies each file and writes its size back into the
 * record with that index. Record areas are letters that index Bbs::areas from 'A', so the order of
 * the areas must match the letters used below.
 */
#include "tools/demo_bbs.h"

#include <cmath>

#include "shared/arkscope_cfg.h"
#include "shared/filespec_record.h"

namespace bbs {

namespace {

// File dates are offsets from this day, so they stay the same whatever `today` is. For example,
// kDay1991 - 70 is October 23, 1990, which agrees with IMPLODE5.ZIP's "from 1990".
constexpr std::int32_t kDay1991 = 142810;  // 01-01-1991

// Gives 49 lines: 7 of heading, 40 numbered ones and 2 at the end. Odd numbers say "checked for
// damage.", even ones "tested before upload."
std::vector<std::string> readme_lines() {
  std::vector<std::string> lines = {
      "THE DEMO BOARD - FILE LIBRARY README",
      "====================================",
      "",
      "Welcome to the file library of The Demo Board.  This text is long",
      "enough to fill more than one page, so that reading it shows how the",
      "viewer pauses between pages.",
      "",
  };
  for (int i = 1; i <= 40; ++i) {
    lines.push_back("Line " + std::to_string(i) + " of the library notes: every archive here was " +
                    (i % 2 ? "checked for damage." : "tested before upload."));
  }
  lines.push_back("");
  lines.push_back("-- end of README --");
  return lines;
}

// Leaves the size alone, since it is known only once init_demo has made the file.
door::FilespecRecord file(std::string name, char area, std::int32_t date, std::string d1,
                          std::string d2, std::string uploader, std::int32_t downloads,
                          int status = door::filespec::kStatusFree, std::string password = "") {
  door::FilespecRecord r;
  r.name = std::move(name);
  r.area = area;
  r.date = date;
  r.description1 = std::move(d1);
  r.description2 = std::move(d2);
  r.uploader = std::move(uploader);
  r.downloads = downloads;
  r.status = status;
  r.password = std::move(password);
  return r;
}

// The order matters: the name is copied before the record is moved from, and the index is taken
// before the push. The first call stores index 0 for files[0]; taken after the push it would name
// the following record.
void add(DemoPlan& plan, door::FilespecRecord record, DemoArchive archive) {
  archive.name = record.name;
  archive.record = plan.bbs.files.size();
  plan.bbs.files.push_back(std::move(record));
  plan.archives.push_back(std::move(archive));
}

// Leaves the name empty for add to fill from the record, so a copy can have another name on the
// board than in the data directory: LH0.LZH becomes TOOLS.ICE.
DemoArchive copy_of(const char* data_name) {
  DemoArchive a;
  a.source = DemoArchive::Source::kCopy;
  a.copy_of = data_name;
  return a;
}

DemoArchive made(DemoArchive::Source source, std::vector<DemoMember> members) {
  DemoArchive a;
  a.source = source;
  a.members = std::move(members);
  return a;
}

}  // namespace

DemoPlan demo_plan(std::int32_t today, double now_seconds, bool with_pak) {
  DemoPlan plan;
  Bbs& b = plan.bbs;
  b.sysop_first_name = "JANE";
  b.sysop_last_name = "SYSOP";
  b.bbs_name = "THE DEMO BOARD";
  b.bbs_phone = "555-1234";
  b.node_number = 1;
  b.com_port = 1;
  b.work_path = "C:\\WORK";
  // Needs node_number to be set already: node 1 gives C:\BBS\MYF\MYFILE01. as the base.
  b.myfile_path = shared::myfile_base("C:\\BBS\\MYF", b.node_number);
  b.myfile_area = "E";

  // Position gives the letter: General Files is A, Games is C, Personal Files is E, which must
  // stay equal to myfile_area.
  b.areas = {
      {"General Files",
       "C:\\FILES\\GENERAL\\",
       {"General files for everyone.", "Texts, notes and the board's own archives."}},
      {"Utilities", "C:\\FILES\\UTILS\\", {"Utilities and tools.", "Some need a password."}},
      {"Games", "C:\\FILES\\GAMES\\", {"Games packed with ICE."}},
      {"Sysop Only", "C:\\FILES\\SYSOP\\", {"Files for the sysop."}},
      {"Personal Files", "C:\\BBS\\MYF\\", {"Personal archives made by callers."}},
  };
  // Added last, so it becomes F and the letters A to E mean the same with or without it.
  if (with_pak)
    b.areas.push_back({"PAK Archives", "C:\\FILES\\PAK\\", {"Archives made with PAK."}});
  // Leaves out D, the sysop's area, but keeps E, so the caller can reach the personal archives.
  const std::string caller_areas = with_pak ? "ABCEF" : "ABCE";
  b.levels = {{5, 3, "A"}, {10, 25, caller_areas}, {100, 99, with_pak ? "ABCDEF" : "ABCDE"}};

  Caller& c = b.caller;
  c.name = "JOHN DOE";
  c.password = "SECRET";
  c.security_level = 10;
  // Log-off 60 minutes from now, on tomorrow's date when that is past midnight.
  std::int64_t logoff = static_cast<std::int64_t>(std::floor(now_seconds)) + 60 * 60;
  // With now_seconds at 86000 the log-off is 89600, which splits into one day more and 3200
  // seconds.
  c.logoff_day = today + static_cast<std::int32_t>(logoff / 86400);
  c.logoff_time = static_cast<std::int32_t>(logoff % 86400);
  c.local_screen = 1;
  c.local_call = false;
  c.colour = true;
  c.expert = false;
  c.files_used = 2;
  c.connection = "14400/ARQ/V42BIS";

  const std::vector<DemoMember> demo_members = {
      {"README.TXT", readme_lines()},
      {"WHATSNEW.TXT", {"What is new on the board:", "", "- More file areas.", "- Faster viewer."}},
      {"FILE_ID.DIZ", {"The Demo Board's welcome pack:", "readme, news and the manual."}},
      {"DOCS/MANUAL.TXT",
       {"THE MANUAL", "", "Press R at the viewer's menu to read a member.",
        "Press C to copy members into your personal archive."}},
  };
  add(plan,
      file("DEMO.ZIP", 'A', kDay1991 + 100, "The Demo Board welcome pack",
           "Readme, news and the manual", "JANE SYSOP", 1234),
      made(DemoArchive::Source::kZip, demo_members));
  add(plan,
      file("IMPLODE5.ZIP", 'A', kDay1991 - 70, "Map editor and tools, imploded",
           "Five members from 1990", "OLD TIMER", 87),
      copy_of("IMPLODE5.ZIP"));
  // The archive is made even though its record says not available, because the end-to-end test
  // expects a file behind every record but the MYFILE ones.
  add(plan,
      file("OLDSTUFF.ZIP", 'A', kDay1991 - 400, "Old files, taken off-line",
           "Ask the sysop for them", "OLD TIMER", 5, door::filespec::kStatusNotAvailable),
      made(DemoArchive::Source::kZip, {{"OLD.TXT", {"Old news."}}}));
  add(plan, file("IMPLODE1.ZIP", 'B', kDay1991 + 10, "One imploded binary", "", "JOHN DOE", 3),
      copy_of("IMPLODE1.ZIP"));
  add(plan,
      file("PRIVATE.ZIP", 'B', kDay1991 + 200, "Private tools: password needed",
           "The password is OPENUP", "JANE SYSOP", 12, door::filespec::kStatusPassword, "openup"),
      made(DemoArchive::Source::kZip,
           {{"PRIVATE.TXT", {"You found the private area.", "Well done."}}}));
  add(plan, file("TOOLS.ICE", 'B', kDay1991 + 30, "Stored tool text, ICE", "", "SAM USER", 40),
      copy_of("LH0.LZH"));
  add(plan,
      file("GAMES.ICE", 'C', kDay1991 + 50, "Game notes packed with ICE", "", "SAM USER", 999),
      copy_of("LH1.LZH"));
  add(plan, file("TREE.ICE", 'C', kDay1991 + 60, "A member inside folders", "", "SAM USER", 0),
      copy_of("SUBDIR.LZH"));
  add(plan, file("SYSOP.ZIP", 'D', kDay1991 + 300, "Sysop utilities", "", "JANE SYSOP", 1),
      made(DemoArchive::Source::kZip, {{"SYSOP.TXT", {"For the sysop only."}}}));
  // Must hang on the same flag as area F: init_demo looks the path up at index 5 without a bounds
  // check.
  if (with_pak) {
    add(plan, file("DEMO.PAK", 'F', kDay1991 + 150, "Texts packed with PAK", "", "JANE SYSOP", 7),
        made(DemoArchive::Source::kPak,
             {{"README.TXT", readme_lines()}, {"PAKNOTE.TXT", {"Made with PAK."}}}));
  }
  // Personal archives: this node's caller's own, and another node's. Neither
  // file exists until a call makes one.
  b.files.push_back(file("MYFILE" + shared::node_two_digits(b.node_number) + ".ZIP", 'E', today,
                         "Personal archive", "", c.name, 0, door::filespec::kStatusPassword,
                         c.password));
  b.files.push_back(file("MYFILE" + shared::node_two_digits(b.node_number + 1) + ".ZIP", 'E', today,
                         "Personal archive", "", "ANOTHER CALLER", 0,
                         door::filespec::kStatusPassword, "OTHER"));
  return plan;
}

}  // namespace bbs
