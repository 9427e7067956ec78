/*
 * Checks the start-up rules by calling them directly with literal values and bare call records, so
 * no DOS layer, port or terminal is set up. The table-driven tests stream the input into each
 * failure message, which tells the failing row. The cases sit at the edges of each rule, where a
 * small change in a comparison or a cut would show.
 */
#include "door/start/startup_rules.h"

#include <gtest/gtest.h>

namespace door {
namespace {

TEST(CommandTail, JoinedUpperCasedLeadingBlanksRemoved) {
  EXPECT_EQ(command_tail({"c:\\files\\pkz110.zip"}), "C:\\FILES\\PKZ110.ZIP");
  EXPECT_EQ(command_tail({}), "");
  // The empty first argument still brings a joining blank, so three blanks lead the tail and are
  // removed; the one after x stays.
  EXPECT_EQ(command_tail({"", "  d:\\a.zip", "x "}), "D:\\A.ZIP X ");
  EXPECT_EQ(command_tail({"   "}), "");
  // Bytes from 128 up are no ASCII letters and must pass unchanged.
  EXPECT_EQ(command_tail({"\xE4\xF6.zip"}), "\xE4\xF6.ZIP");
}

TEST(ArchiveName, CutByTheBackslashRule) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\FILES\\PKZ110.ZIP", "PKZ110.ZIP"},
      {"D:\\ANYPATH\\A.ZIP", "A.ZIP"},
      {"D:\\ANYPATH\\A.Z", "ANYPATH\\A.Z"},
      {"C:\\FILES\\PKZ110.ZIP   ", "PKZ110.ZIP"},
      {"", ""},
      {"a.zip", "A.ZIP"},
      {"C:\\BBS\\FILES\\LONGNAME.ZIP", "LONGNAME.ZIP"},
      {"C:\\X\\Y\\AB.ZIP", "AB.ZIP"},
      // Control bytes in a host file name: shown and logged as "_".
      {"C:\\FILES\\A\x1b[2JB.ZIP", "A_[2JB.ZIP"},
      {"C:\\FILES\\X\rY\nZ.ZIP", "X_Y_Z.ZIP"},
      {"C:\\FILES\\\x7f\x01.ZIP", "__.ZIP"},
  };
  for (const Case& c : cases) EXPECT_EQ(derive_archive_name(c.path), c.name) << c.path;
}

TEST(Handshake, MnpOnlyAtTheStartTurnsItOff) {
  EXPECT_EQ(port_handshake(1, "2400"), 2);
  EXPECT_EQ(port_handshake(1, "MNP/2400"), 0);
  // MNP further along the text does not count, so the handshake stays 2.
  EXPECT_EQ(port_handshake(1, "2400/MNP"), 2);
  EXPECT_EQ(port_handshake(0, "2400"), 0);
}

TEST(MyfileLine, OnlyExactlynOTurnsThePersonalArchiveOff) {
  struct Case {
    const char* line;
    bool on;
  } cases[] = {
      {"nO", false}, {"NO", true}, {"no", true}, {"nO ", true}, {"C:\\BBS\\MYF\\MYFILE03.", true},
      {"", true},
  };
  for (const Case& c : cases) {
    CallRecord call;
    // A path set beforehand shows that switching off clears it, not merely leaves it alone.
    call.myfile_path = "C:\\OLD\\MYFILE01.";
    apply_myfile_line(c.line, call);
    EXPECT_EQ(call.personal_on, c.on) << c.line;
    EXPECT_EQ(call.myfile_path, c.on ? c.line : "") << c.line;
  }
}

TEST(Allowance, FilesLeftAndArea) {
  CallRecord call;
  call.myfile_area = "M";
  call.allowed_areas = "ABM";
  call.files_left = 10;
  call.files_used = 10;
  // 10 less 10 leaves 0, which closes the archive although area M is allowed.
  apply_allowance(call);
  EXPECT_EQ(call.files_left, 0);
  EXPECT_EQ(call.myfile_state, MyfileState::closed_for_call);

  CallRecord open;
  open.myfile_area = "M";
  open.allowed_areas = "ABM";
  open.files_left = 10;
  open.files_used = 3;
  apply_allowance(open);
  EXPECT_EQ(open.files_left, 7);
  EXPECT_EQ(open.myfile_state, MyfileState::open);

  open.myfile_state = MyfileState::open;
  open.allowed_areas = "AB";
  // The same record is charged again, 7 less 3 leaves 4, so only the missing area M can close it.
  apply_allowance(open);
  EXPECT_EQ(open.myfile_state, MyfileState::closed_for_call);
}

// A colon ends the directory part as a slash does, so C: alone has no name but C:MYFILE01. has
// one.
TEST(PersonalBase, OnlyABaseWithAFileNameIsAPattern) {
  struct Case {
    const char* path;
    bool named;
  } cases[] = {
      {"C:\\BBS\\MYF\\MYFILE01.", true}, {"MYFILE01.", true}, {"C:MYFILE01.", true}, {"", false},
      {"C:\\BBS\\MYF\\", false},         {"C:", false},       {"C:/BBS/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(personal_base_has_name(c.path), c.named) << c.path;
}

}  // namespace
}  // namespace door
