// Host files changed under a call that is under way. FILESPEC.DAT is read
// afresh at each search (V) and area listing (L), so a new one is what the
// door finds, and one cut short is read to its last whole record; the
// set-up, the BBS's configuration and the drop files are read once at the
// start, so replacing or spoiling them changes nothing of the call.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/demo_call.h"
#include "tests/process_driver.h"

namespace e2e {
namespace {

const std::string kNamePrompt = "]ain menu \xcd\xcd\xcd\x10 ";
const std::string kAreaPrompt = "] for previous menu \xcd\xcd\xcd\x10 ";
const std::string kNotThere = " do not exist.";
const std::string kCannotSearch = "The file base can not be searched at this time.";
constexpr std::size_t kRecord = 178;  // a FILESPEC.DAT record's bytes

// Where the record holding `name` starts in FILESPEC.DAT's bytes.
std::size_t record_of(const std::string& bytes, const std::string& name) {
  const std::size_t at = bytes.find(name);
  EXPECT_NE(at, std::string::npos) << name;
  return at / kRecord * kRecord;
}

// Whether the lines a caller sees hold any control byte.
bool has_control_bytes(const std::string& sent) {
  for (const std::string& line : caller_lines(sent))
    for (unsigned char ch : line)
      if (ch < 32 || ch == 127) return true;
  return false;
}

// V, then `name` at the name prompt; gives what the door showed up to
// `reaction`.
std::string view(DoorCaller& caller, const std::string& name, const std::string& reaction) {
  EXPECT_TRUE(caller.key('v', kNamePrompt)) << tail(caller.line.output());
  const std::size_t from = caller.line.output().size();
  EXPECT_TRUE(caller.type(name, reaction)) << tail(caller.line.output());
  return caller.since(from);
}

// FILESPEC.DAT replaced while the caller is at the menu: a new file renamed
// over it (a record fewer), the file emptied in place, cut inside a record
// in place, or removed. Then V and L: the door reads the file as it now is,
// takes only whole records, says plainly when there is nothing to search,
// shows no byte of a torn record and goes on with the call.
TEST(FaultsHostFiles, TheFileBaseReplacedOrCutDuringTheCall) {
  enum class Change { renamed_over, emptied, cut_in_a_record, removed };
  for (Change change :
       {Change::renamed_over, Change::emptied, Change::cut_in_a_record, Change::removed}) {
    SCOPED_TRACE(change == Change::renamed_over ? "renamed over"
                 : change == Change::emptied    ? "emptied in place"
                 : change == Change::removed    ? "removed"
                                                : "cut inside a record");
    DemoBbs bbs;
    DoorCaller caller(bbs.root(), "C:\\FILES\\GENERAL\\DEMO.ZIP");
    ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << tail(caller.line.output());
    const std::string path = bbs.host("BBS/FILESPEC.DAT");
    const std::string bytes = read_host_file(path);
    const std::size_t tools = record_of(bytes, "TOOLS.ICE");
    if (change == Change::renamed_over) {
      std::ofstream(path + ".NEW", std::ios::binary)
          << bytes.substr(0, tools) + bytes.substr(tools + kRecord);
      std::filesystem::rename(path + ".NEW", path);
    } else if (change == Change::removed) {
      std::filesystem::remove(path);
    } else {
      std::filesystem::resize_file(path, change == Change::emptied ? 0 : tools + kRecord / 2);
    }

    const bool whole_records = change == Change::renamed_over || change == Change::cut_in_a_record;
    if (!whole_records) {
      // No record at all: an empty file holds no archive; no file is no
      // file base.
      const std::string said =
          change == Change::emptied ? "IMPLODE1.ZIP" + kNotThere : kCannotSearch;
      const std::string shown = view(caller, "IMPLODE1.ZIP", kNamePrompt);
      EXPECT_NE(shown.find(said), std::string::npos) << tail(shown);
      EXPECT_NE(read_host_file(bbs.host("BBS/ARKSCOPE.LOG")).find("      " + said + "\r\n"),
                std::string::npos);
    } else {
      // The record that is gone, or torn, is no archive of the file base.
      std::string shown = view(caller, "TOOLS.ICE", kNamePrompt);
      EXPECT_NE(shown.find("TOOLS.ICE" + kNotThere), std::string::npos) << tail(shown);
      // The whole records before it still are.
      ASSERT_TRUE(caller.type("IMPLODE1.ZIP", kPrompt)) << tail(caller.line.output());
      shown = caller.line.output();
      EXPECT_NE(shown.find("IMPLODE1.ZIP", shown.rfind("Display files in ")), std::string::npos)
          << tail(shown);
    }
    // L: the areas, and area B's archives as the file now has them.
    if (whole_records) {
      ASSERT_TRUE(caller.key('v', kNamePrompt));
    }
    ASSERT_TRUE(caller.type("L", kAreaPrompt)) << tail(caller.line.output());
    const std::size_t from = caller.line.output().size();
    ASSERT_TRUE(caller.key('b', kPressReturn)) << tail(caller.line.output());
    const std::string listing = caller.since(from);
    EXPECT_EQ(listing.find("TOOLS.ICE"), std::string::npos) << tail(listing);
    EXPECT_FALSE(has_control_bytes(listing)) << tail(listing);
    if (whole_records) {
      EXPECT_NE(listing.find("IMPLODE1.ZIP"), std::string::npos) << tail(listing);
    }
    ASSERT_TRUE(caller.key('\r', kAreaPrompt)) << tail(caller.line.output());
    ASSERT_TRUE(caller.key('\r', kNamePrompt)) << tail(caller.line.output());
    ASSERT_TRUE(caller.type("M", kPrompt)) << tail(caller.line.output());
    ASSERT_TRUE(caller.key('q', "Returning to " + kBbsName)) << tail(caller.line.output());
    EXPECT_EQ(caller.line.wait_exit(30000), 0);
    bbs.expect_clean_end(" Thank's for using ARKSCOPE / Returning to " + kBbsName);
  }
}

// The minutes the last prompt gave (the number may be followed by a colour
// sequence).
int last_minutes(const std::string& shown) {
  std::size_t at = shown.rfind(kPrompt);
  if (at == std::string::npos) return -1;
  while (at > 0 && shown[at - 1] == 'm') {
    const std::size_t esc = shown.rfind('\x1b', at - 1);
    if (esc == std::string::npos) return -1;
    at = esc;
  }
  std::size_t start = at;
  while (start > 0 && shown[start - 1] >= '0' && shown[start - 1] <= '9') --start;
  return start == at ? -1 : std::stoi(shown.substr(start, at - start));
}

// The door's set-up (ARKSCOPE.CFG), the BBS's configuration (CONFIGWC.BBS)
// and the drop files (CALLINFO.BBS, NODEINFO.DAT) replaced by garbage, or
// emptied in place, while the caller is at the menu: the call goes on as it
// began. D lists, V finds an archive in its area, the prompt keeps the
// caller's minutes, and the call ends with the board's name, the log where
// it was and nothing left behind.
TEST(FaultsHostFiles, TheSetUpAndDropFilesReplacedDuringTheCallChangeNothing) {
  for (bool emptied : {false, true}) {
    SCOPED_TRACE(emptied ? "emptied in place" : "garbage renamed over");
    DemoBbs bbs;
    DoorCaller caller(bbs.root(), "C:\\FILES\\GENERAL\\DEMO.ZIP");
    ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << tail(caller.line.output());
    const int minutes = last_minutes(caller.line.output());
    ASSERT_GT(minutes, 0);
    std::string garbage;
    for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 7919 + i / 13) % 256);
    for (const char* name : {"ARKSCOPE.CFG", "CONFIGWC.BBS", "CALLINFO.BBS", "NODEINFO.DAT"}) {
      const std::string path = bbs.host(std::string("BBS/") + name);
      ASSERT_TRUE(host_file_exists(path)) << name;
      if (emptied) {
        std::filesystem::resize_file(path, 0);
      } else {
        std::ofstream(path + ".NEW", std::ios::binary) << garbage;
        std::filesystem::rename(path + ".NEW", path);
      }
    }
    std::size_t from = caller.line.output().size();
    ASSERT_TRUE(caller.key('d', kPressReturn)) << tail(caller.line.output());
    EXPECT_NE(caller.since(from).find("README.TXT"), std::string::npos);
    ASSERT_TRUE(caller.key('\r', kPrompt)) << tail(caller.line.output());
    ASSERT_TRUE(caller.key('v', kNamePrompt)) << tail(caller.line.output());
    ASSERT_TRUE(caller.type("IMPLODE1.ZIP", kPrompt)) << tail(caller.line.output());
    const std::string shown = caller.line.output();
    EXPECT_NE(shown.find("IMPLODE1.ZIP", shown.rfind("Display files in ")), std::string::npos)
        << tail(shown);
    const int later = last_minutes(shown);
    EXPECT_TRUE(later == minutes || later == minutes - 1) << minutes << " then " << later;
    ASSERT_TRUE(caller.key('q', "Returning to " + kBbsName)) << tail(caller.line.output());
    EXPECT_EQ(caller.line.wait_exit(30000), 0);
    bbs.expect_clean_end(" Thank's for using ARKSCOPE / Returning to " + kBbsName);
  }
}

}  // namespace
}  // namespace e2e
