// DOOR.SYS and DORINFO1.DEF as the boards write them: the lines read into
// their fields, and every bad line named by its number and meaning.

#include <gtest/gtest.h>

#include <vector>

#include "tools/door_sys.h"
#include "tools/door_sys_sample_for_test.h"
#include "tools/dorinfo.h"
#include "tools/host_node.h"

namespace bbs {
namespace {

// The fields of a drop file that must be read.
template <class T>
T fields(const dos::Result<T>& read) {
  // EXPECT_TRUE notes the failure with the parser's reason and goes on, because ASSERT_TRUE cannot
  // be used in a function that returns a value.
  EXPECT_TRUE(read) << read.reason();
  // A refused file gives default fields, so that nothing is taken out of a result that holds none.
  return read ? *read : T{};
}

// Why `parse` refuses `bytes`, after checking that it does.
template <class T>
std::string refusal(dos::Result<T> (*parse)(std::string_view), const std::string& bytes) {
  const dos::Result<T> read = parse(bytes);
  EXPECT_FALSE(read) << "the file was read";
  return read.reason();
}

// A DOOR.SYS with every one of its 52 lines, as a board writes it.
std::vector<std::string> door_sys_lines() { return door_sys_sample(); }

// Each line gets its CR LF, the last one too, so an empty last line still counts as a line.
std::string joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

TEST(DoorSysParse, TheLinesReadFeedTheCaller) {
  DoorSys d;
  d = fields(parse_door_sys(joined(door_sys_lines())));
  EXPECT_EQ(d.com_port, 1);
  EXPECT_EQ(d.node, 3);
  const Caller c = caller_from_door_sys(d);
  EXPECT_EQ(c.name, "ADA LOVELACE");
  EXPECT_EQ(c.security_level, 50);
  EXPECT_TRUE(c.colour);
  EXPECT_FALSE(c.expert);
  EXPECT_FALSE(c.local_call);
  EXPECT_EQ(c.connection, "38400");
  EXPECT_EQ(c.password, "");  // line 14 is not passed on
  // The expected logoff is made here for 45 minutes. Both sides are turned into seconds with 86400
  // a day, so that a logoff at 86399 and one at second 1 of the next day are 2 apart and not most
  // of a day. Five seconds are allowed for the time between the two computations.
  Caller in45;
  give_minutes(in45, 45);
  EXPECT_LE(std::abs((c.logoff_day - in45.logoff_day) * 86400 + c.logoff_time - in45.logoff_time),
            5);

  // COM0: a local call; NG is plain text; Y expert; no name: the alias.
  std::vector<std::string> lines = door_sys_lines();
  lines[0] = "COM0:";
  lines[9] = "";
  lines[19] = "ng";
  lines[21] = "y";
  d = fields(parse_door_sys(joined(lines)));
  const Caller local = caller_from_door_sys(d);
  EXPECT_TRUE(local.local_call);
  EXPECT_EQ(local.connection, "LOCAL");
  EXPECT_FALSE(local.colour);
  EXPECT_TRUE(local.expert);
  EXPECT_EQ(local.name, "ADA");
  // LF only, and lines past the 52nd, are read too.
  lines.push_back("a line some boards add");
  // There are 53 lines here with a bare LF after each. Only the reading is checked, by the
  // expectation inside fields().
  std::string lf;
  for (const std::string& line : lines) lf += line + "\n";
  fields(parse_door_sys(lf));
}

TEST(DoorSysParse, ABadLineIsNamedByItsNumber) {
  struct Row {
    int line;
    std::string value, message;
  } rows[] = {
      {1, "LPT1:", "DOOR.SYS line 1 (COM port): \"LPT1:\" is not a COM port from COM0 to COM8"},
      {2, "fast", "DOOR.SYS line 2 (baud rate): \"fast\" is not a number"},
      {4, "0", "DOOR.SYS line 4 (node number): \"0\" is not from 1 to 99"},
      {15, "abc", "DOOR.SYS line 15 (security level): \"abc\" is not a number"},
      {15, "40000", "DOOR.SYS line 15 (security level): \"40000\" is not from 0 to 32767"},
      {19, "-3", "DOOR.SYS line 19 (minutes left): \"-3\" is not from 0 to 32767"},
      {20, "COLOR", "DOOR.SYS line 20 (graphics mode): \"COLOR\" is not GR, NG, 7E or RIP"},
      {22, "maybe", "DOOR.SYS line 22 (expert mode): \"maybe\" is not Y or N"},
      {10, "EVIL\r5\rGUY",
       "DOOR.SYS line 10 (caller's name): \"EVIL\\x0D5\\x0DGUY\" holds a control byte at "
       "character 5"},
      {50, "\x1b[2J",
       "DOOR.SYS line 50 (comment): \"\\x1B[2J\" holds a control byte at "
       "character 1"},
  };
  // Each row spoils one line of a fresh good sample, so the message can only come from that line.
  for (const Row& row : rows) {
    std::vector<std::string> lines = door_sys_lines();
    lines[row.line - 1] = row.value;
    EXPECT_EQ(refusal(parse_door_sys, joined(lines)), row.message);
  }
  std::vector<std::string> lines = door_sys_lines();
  lines.resize(31);  // the short layout some boards wrote
  EXPECT_EQ(refusal(parse_door_sys, joined(lines)),
            "DOOR.SYS has 31 lines, 52 needed (line 32, birth date, is missing)");
  lines = door_sys_lines();
  lines[9] = lines[35] = "";
  EXPECT_NE(refusal(parse_door_sys, joined(lines))
                .find("DOOR.SYS line 10 (caller's name): \"\" is empty"),
            std::string::npos);
}

std::vector<std::string> dorinfo_lines() {
  return {"THE HARBOUR", "JANE", "SYSOP",    "COM1",   "38400 BAUD,N,8,1",
          "0",           "ADA",  "LOVELACE", "London", "1",
          "50",          "45",   "-1"};
}

TEST(DorInfoParse, TheLinesReadFeedTheCaller) {
  DorInfo d;
  // The name is put together from two lines, and of "38400 BAUD,N,8,1" only the number at the
  // start becomes the connection.
  d = fields(parse_dorinfo(joined(dorinfo_lines())));
  const Caller c = caller_from_dorinfo(d);
  EXPECT_EQ(c.name, "ADA LOVELACE");
  EXPECT_EQ(c.security_level, 50);
  EXPECT_TRUE(c.colour);
  EXPECT_FALSE(c.local_call);
  EXPECT_EQ(c.connection, "38400");
  // COM0 is local; 0 is ASCII; the FOSSIL line may be left out.
  std::vector<std::string> lines = dorinfo_lines();
  lines[3] = "COM0";
  lines[4] = "0 BAUD,N,8,1";
  lines[9] = "0";
  lines.pop_back();
  d = fields(parse_dorinfo(joined(lines)));
  EXPECT_TRUE(caller_from_dorinfo(d).local_call);
  EXPECT_FALSE(caller_from_dorinfo(d).colour);

  // The node is the digit in the file's name, in any case of letters. The result 0 means no node,
  // so DORINFO0.DEF gives the same as a name of another form.
  EXPECT_EQ(dorinfo_node("DORINFO1.DEF"), 1);
  EXPECT_EQ(dorinfo_node("dorinfo7.def"), 7);
  EXPECT_EQ(dorinfo_node("DORINFO0.DEF"), 0);
  EXPECT_EQ(dorinfo_node("drop.def"), 0);
}

TEST(DorInfoParse, ABadLineIsNamedByItsNumber) {
  struct Row {
    int line;
    std::string value, message;
  } rows[] = {
      {4, "COM", "DORINFO1.DEF line 4 (COM port): \"COM\" is not a COM port from COM0 to COM8"},
      {5, "FAST,N,8,1",
       "DORINFO1.DEF line 5 (baud rate): \"FAST,N,8,1\" does not start with the "
       "baud rate"},
      {10, "7", "DORINFO1.DEF line 10 (emulation): \"7\" is not from 0 to 4"},
      {11, "high", "DORINFO1.DEF line 11 (security level): \"high\" is not a number"},
      {12, "", "DORINFO1.DEF line 12 (minutes left): \"\" is not a number"},
      {13, "yes", "DORINFO1.DEF line 13 (FOSSIL flag): \"yes\" is not a number"},
      {7,
       "A\x07"
       "DA",
       "DORINFO1.DEF line 7 (caller's first name): \"A\\x07DA\" holds a control "
       "byte at character 2"},
      {1, "\x1b]0;X\x07",
       "DORINFO1.DEF line 1 (BBS name): \"\\x1B]0;X\\x07\" holds a control "
       "byte at character 1"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> lines = dorinfo_lines();
    lines[row.line - 1] = row.value;
    EXPECT_EQ(refusal(parse_dorinfo, joined(lines)), row.message);
  }
  std::vector<std::string> lines = dorinfo_lines();
  lines.resize(9);
  EXPECT_EQ(refusal(parse_dorinfo, joined(lines)),
            "DORINFO1.DEF has 9 lines, 12 needed (line 10, emulation, is missing)");
}

}  // namespace
}  // namespace bbs
