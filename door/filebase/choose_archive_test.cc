// Menu V and the file-area listing over the fake terminal, with a
// FILESPEC.DAT written by the BBS builder's encoder and a runner that plays
// the list command: every refusal with its screen and log line, the
// password entry, the switch and its roll-back, and the FILE AREAS screen
// with its paged area listing.

#include "door/filebase/choose_archive.h"

#include <gtest/gtest.h>

#include <map>

#include "door/filebase/area_screen.h"
#include "door/terminal/call_fakes.h"
#include "shared/day_count.h"
#include "shared/host_records.h"

namespace door {
namespace {

// Must match show_prompt character for character, with the blank at its end. Tests count it to see
// how often the menu asked again.
const std::string kPrompt =
    "Enter FILENAME to view, [L]ist file areas, [M]ain menu \xcd\xcd\xcd\x10 ";
// The start of the press-return prompt, enough to tell whether a listing ran to its end or was
// stopped at a pause.
const std::string kReturn = std::string(11, ' ') + "\xb0\xb0\xb0\xb0";

// Plays the output of the list command, one line for each name. Only the count at the end follows
// `names`; the sums are fixed at those of five members (5 x 1234 = 6170, 5 x 789 = 3945), and the
// tests list archives of other sizes with them all the same.
std::string zip_listing(const std::vector<std::string>& names) {
  std::string out =
      "PKUNZIP (R)    FAST!    Extract Utility    Version 1.10   03-15-90\r\n"
      "Copr. 1989-1990 PKWARE Inc. All Rights Reserved. PKUNZIP/h for help\r\n"
      "PKUNZIP Reg. U.S. Pat. and Tm. Off.\r\n\r\nSearching ZIP: TEST.ZIP\r\n\r\n"
      " Length  Method   Size  Ratio   Date    Time    CRC-32  Attr  Name\r\n"
      " ------  ------   ----- -----   ----    ----   -------- ----  ----\r\n";
  for (const std::string& name : names)
    out += "   1234  Implode    789  37%  03-15-90  12:00  1a2b3c4d --w-  " + name + "\r\n";
  out += " ------          ------  ---                                  -------\r\n";
  out += "   6170            3945  37%                                  " +
         std::to_string(names.size()) + "\r\n";
  return out;
}

// The defaults give a record that anyone with the area may view. In these tests status 1 with a
// password makes the door ask for it, and status 2 makes the file not available.
FilespecRecord file(std::string name, char area, int status = 0, std::string password = "") {
  FilespecRecord r;
  r.name = std::move(name);
  r.area = area;
  r.status = status;
  r.password = std::move(password);
  r.size = 1234;
  r.date = 142000;
  // Reads r.name, not the parameter, which has been moved from by now.
  r.description1 = "first line of " + r.name;
  r.description2 = "second line";
  r.uploader = "JANE SYSOP";
  return r;
}

// A call viewing C:\FILES\A\CURRENT.ZIP (three members), areas A and C
// allowed, with FILESPEC.DAT in C:\BBS and a list command that lists the
// archives of `archives` (by DOS path) and fails for the others.
struct VRig : FakeCall {
  // What the list command can find, by full DOS path. A record in FILESPEC.DAT with no entry here
  // plays a file that is not on-line.
  std::map<std::string, std::vector<std::string>> archives;
  // The time of the last key planned. type() and send_line() both move it on, so that keys arrive
  // in the order they were written in the test.
  double next_key_at;

  VRig() {
    tmp.mkdir("BBS");
    tmp.mkdir("WORK");
    CallRecord& r = ft.call;
    r.bbs_name = "THE DEMO BOARD";
    // The blanks at the end are there on purpose: switch_to has to trim them before it adds
    // "\ACTIVITY.LOG", or the tests would not find the file under BBS.
    r.bbs_dir = "C:\\BBS   ";
    r.filespec_dir = "C:\\BBS\\";
    r.area_files_dir = "C:\\BBS\\";
    r.work_path = "C:\\WORK";
    // Four areas have names and paths but only A and C are allowed, so B and D can show the
    // difference between an unknown area and a closed one.
    r.area_names = {"General", "Utilities", "Games", "Sysop"};
    r.area_paths = {"C:\\FILES\\A\\", "C:\\FILES\\B\\", "C:\\FILES\\C\\", "C:\\FILES\\D\\"};
    r.allowed_areas = "AC";
    r.archive_name = "CURRENT.ZIP";
    r.archive_path = "C:\\FILES\\A\\CURRENT.ZIP";
    // Makes MYFILE01.ZIP the caller's own archive; MYFILE02.ZIP then stands for another caller's
    // and is refused.
    r.myfile_path = "C:\\BBS\\MYF\\MYFILE01.ZIP";
    r.myfile_typed = true;
    r.files_left = 20;
    // Without colours the bytes sent are plain text, so the tests can look for whole lines, and
    // can expect no escape character at all.
    ft.term.set_colours_off();
    call->log = dos::AppendLog(tmp / "BBS/ARKSCOPE.LOG");
    // The listing files are named without a directory, so they land in the current one; the tests
    // read them back under WORK.
    dos->change_directory("C:\\WORK");
    next_key_at = ft.clock.now;
    archives["C:\\FILES\\A\\CURRENT.ZIP"] = {"ONE.TXT", "TWO.TXT", "THREE.TXT"};
    // The action keeps a pointer to this rig and looks into `archives` when it runs, so a test may
    // add archives after construction, but the rig must not be copied or moved. An unknown path
    // writes an error text and returns 1, as a failing list command would.
    runner.set_action([this](const dos::Command& c) {
      auto found = archives.find(c.args.at(1));
      if (found == archives.end()) {
        dos->write_file(c.output_file, "PKUNZIP: can't find: " + c.args[1] + "\r\n");
        return 1;
      }
      dos->write_file(c.output_file, zip_listing(found->second));
      return 0;
    });
    // The current archive's listing, as start-up left it.
    dos->write_file("QX!-VVV", zip_listing(archives["C:\\FILES\\A\\CURRENT.ZIP"]));
    // One more than the three members, as the entries count from 1. The name is padded to 12, the
    // form the roll-back has to bring back.
    call->members.member_count = 4;
    call->members.entries[1] = "ONE.TXT     ";
  }
  void files(const std::vector<FilespecRecord>& records) {
    tmp.write("BBS/FILESPEC.DAT", bbs::encode_filespec(records));
  }
  // Sends each character as a key of its own, 1 apart on the fake clock, unlike send_line(), whose
  // keys arrive in one piece.
  void type(const std::string& keys) {
    for (char c : keys) {
      next_key_at += 1;
      ft.caller_types_at(next_key_at, std::string(1, c));
    }
  }
  // Keys that arrive together, as a terminal that sends a line at once.
  void send_line(const std::string& keys) {
    next_key_at += 1;
    ft.caller_types_at(next_key_at, keys);
  }
};

// In `shown` the name often stands twice, once as the echo of the keys and once in the refusal. An
// invalid name is refused on the same line, while the same archive and all that is searched for
// start a new one. The fourteenth key of the long name ends the entry without an echo but is still
// part of the name refused, so the echo stops at M and the text goes on to N. A record stored as
// "lower.zip" is not found, because typed keys are upper-cased and the names are compared exactly.
TEST(ChooseArchive, EveryRefusalIsRedLoggedAndPromptsAgain) {
  struct Case {
    const char* typed;  // the keys before Enter (a 14th key refuses at once)
    std::vector<FilespecRecord> records;
    std::string shown;  // what follows the prompt
    std::string logged;
  } cases[] = {
      {"NONAME\r",
       {},
       "NONAMENONAME - Invalid ARChive filename\r\n",
       "NONAME - Invalid ARChive filename"},
      {"ABCDEFGHIJKLMN",
       {},
       "ABCDEFGHIJKLMABCDEFGHIJKLMN - Invalid ARChive filename\r\n",
       "ABCDEFGHIJKLMN - Invalid ARChive filename"},
      {"OLD.ARC\r",
       {},
       "OLD.ARCOLD.ARC - Invalid ARChive filename\r\n",
       "OLD.ARC - Invalid ARChive filename"},
      {"current.zip\r",
       {},
       "CURRENT.ZIP\r\nSame compress file, NO ACTION REQUIRE\r\n",
       "Same compress file, NO ACTION REQUIRE"},
      {"NOPE.ZIP\r",
       {file("OTHER.ZIP", 'A')},
       "NOPE.ZIP\r\nSEARCHING....NOPE.ZIP do not exist.\r\n",
       "NOPE.ZIP do not exist."},
      {"lower.zip\r",
       {file("lower.zip", 'A')},
       "LOWER.ZIP\r\nSEARCHING....LOWER.ZIP do not exist.\r\n",
       "LOWER.ZIP do not exist."},
      {"UTIL.ZIP\r",
       {file("UTIL.ZIP", 'B')},
       "UTIL.ZIP\r\nSEARCHING.... you dont have access to this file.\r\n",
       " you dont have access to this file."},
      {"GONE.ZIP\r",
       {file("GONE.ZIP", 'A', 2)},
       "GONE.ZIP\r\nSEARCHING....GONE.ZIP is not available at this time.\r\n",
       "GONE.ZIP is not available at this time."},
      {"MYFILE02.ZIP\r",
       {file("MYFILE02.ZIP", 'A', 0)},
       "MYFILE02.ZIP\r\nSEARCHING....MYFILE02.ZIP is not available at this time.\r\n",
       "MYFILE02.ZIP is not available at this time."},
      {"MISSING.ZIP\r",
       {file("MISSING.ZIP", 'C')},
       "MISSING.ZIP\r\nSEARCHING....MISSING.ZIP is not available on-line.  SysOp will be "
       "notify\r\n",
       "MISSING.ZIP is not available on-line.  SysOp will be notify"},
  };
  for (const Case& c : cases) {
    VRig rig;
    rig.files(c.records);
    // After the refusal "M" and Enter leave the menu; without them choose_archive would go on
    // waiting for keys.
    rig.type(std::string(c.typed) + "M\r");
    choose_archive(*rig.call);
    const std::string& sent = rig.sent();
    // The prompt on both sides shows that nothing else was sent between the refusal and the new
    // prompt.
    EXPECT_NE(sent.find("\r\n" + kPrompt + c.shown + "\r\n" + kPrompt + "M"), std::string::npos)
        << c.typed << "\n"
        << sent;
    EXPECT_EQ(rig.log(), "      " + c.logged + "\r\n") << c.typed;
    // No refusal may leave a trace in the call. MISSING.ZIP is the case that tests this: it passes
    // every check and fails only when listed, after the name, path and listing file have already
    // been changed, so all of them have to be put back.
    EXPECT_EQ(rig.ft.call.archive_name, "CURRENT.ZIP");
    EXPECT_EQ(rig.ft.call.archive_path, "C:\\FILES\\A\\CURRENT.ZIP");
    EXPECT_EQ(rig.call->members.member_count, 4);
    EXPECT_EQ(rig.call->members.entries[1], "ONE.TXT     ");
    EXPECT_EQ(rig.tmp.read("WORK/QX!-VVV"), zip_listing({"ONE.TXT", "TWO.TXT", "THREE.TXT"}));
    EXPECT_FALSE(rig.tmp.has("BBS/ACTIVITY.LOG"));
  }
}

TEST(ChooseArchive, EnterOnAnEmptyNameKeepsTyping) {
  VRig rig;
  // Two empty Enters, then "M". One prompt in all shows that an empty name goes on with the same
  // entry, and the end of the output shows that those Enters echo nothing.
  rig.type("\r\rM\r");
  choose_archive(*rig.call);
  EXPECT_EQ(rig.sent().substr(rig.sent().size() - kPrompt.size() - 1), kPrompt + "M");
  EXPECT_EQ(count_of(rig.sent(), kPrompt), 1u);
}

TEST(ChooseArchive, OnlyTheFirstRecordOfANameCountsAndRecordOneIsNever) {
  VRig rig;
  // Record 1 (the host's own) holds a name too, in the BBS builder's header.
  std::string bytes = bbs::encode_filespec({file("FIRST.ZIP", 'B'), file("FIRST.ZIP", 'A')});
  std::string header = bbs::encode_filespec_record(file("HEAD.ZIP", 'A'));
  // Puts HEAD.ZIP over the host's record at the start of the file. An encoded record is as long as
  // the one it replaces, so the two FIRST.ZIP records stay where they are.
  bytes.replace(0, header.size(), header);
  rig.tmp.write("BBS/FILESPEC.DAT", bytes);
  // Both archives could be listed, so picking the wrong record would end in a switch and not in a
  // refusal that looks right by chance.
  rig.archives["C:\\FILES\\A\\HEAD.ZIP"] = {"X.TXT", "Y.TXT"};
  rig.archives["C:\\FILES\\A\\FIRST.ZIP"] = {"X.TXT", "Y.TXT"};
  // HEAD.ZIP is in record 1 and is not found. The first FIRST.ZIP lies in area B, closed to the
  // caller, and decides; the second, in area A, is never reached. The second log line has seven
  // blanks, as the refusal's text begins with one of its own.
  rig.type("HEAD.ZIP\rFIRST.ZIP\rM\r");
  choose_archive(*rig.call);
  EXPECT_EQ(rig.log(),
            "      HEAD.ZIP do not exist.\r\n       you dont have access to this file.\r\n");
}

// The comparison ignores case. An empty stored password is met by Enter alone. The blank in "open
// up" counts, and as it is not among the password keys that password cannot be typed. Both
// back-space codes rub out: "OPENUQ" less two characters is "OPEN", and "UP" makes it "OPENUP".
TEST(ChooseArchive, APasswordIsMaskedAndNeverLogged) {
  struct Case {
    const char* stored;
    const char* typed;
    bool accepted;
  } cases[] = {{"openup", "OPENUP\r", true},          {"openup", "openup\r", true},
               {"openup", "OPENUX\r", false},         {"", "\r", true},
               {"open up", "OPENUP\r", false},        {"openup", "OPENUQ\b\bUP\r", true},
               {"openup", "OPENUQ\x7f\x7fUP\r", true}};
  for (const Case& c : cases) {
    VRig rig;
    rig.files({file("PRIVATE.ZIP", 'C', 1, c.stored)});
    rig.archives["C:\\FILES\\C\\PRIVATE.ZIP"] = {"A.TXT", "B.TXT"};
    // An accepted password switches and returns by itself, so only the refused ones need "M" to
    // leave.
    rig.type(std::string("PRIVATE.ZIP\r") + c.typed + (c.accepted ? "" : "M\r"));
    choose_archive(*rig.call);
    const std::string& sent = rig.sent();
    // SEARCHING.... rubbed out with 14 steps, then the prompt.
    std::string erase;
    for (int i = 0; i < 14; ++i) erase += "\b \b";
    EXPECT_NE(sent.find("SEARCHING...." + erase +
                        "This file is PASSWORD protected\r\n"
                        "Please enter the password \xcd\xcd\xcd\x10 "),
              std::string::npos)
        << c.typed << sent;
    // Looks for the password in both cases, as typed and as stored, since an echo or a message
    // could show either.
    EXPECT_EQ(sent.find("OPENU"), std::string::npos) << c.typed;
    EXPECT_EQ(sent.find("openu"), std::string::npos) << c.typed;
    EXPECT_EQ(rig.log().find("OPEN"), std::string::npos) << c.typed;
    EXPECT_EQ(rig.ft.call.archive_name, c.accepted ? "PRIVATE.ZIP" : "CURRENT.ZIP") << c.typed;
    if (!c.accepted) {
      EXPECT_NE(sent.find("******SECURITY VIOLATION - incorrect password for PRIVATE.ZIP\r\n"),
                std::string::npos)
          << c.typed << sent;
    }
  }
}

// A terminal that sends each line in one write: the name and the password
// arrive whole, and back-space as 127 rubs out in both; what came before
// the prompt (typed while the door searched) is still dropped.
TEST(ChooseArchive, ANameAndAPasswordSentInOneWriteEachArriveWhole) {
  // The "x" is on the line before the prompt appears and must not become part of the name. Each
  // line then arrives whole, with one wrong letter rubbed out: "PRIVATE.ZIQ" becomes "PRIVATE.ZIP"
  // and "OPENUQ" becomes "OPENUP".
  VRig rig;
  rig.files({file("PRIVATE.ZIP", 'C', 1, "openup")});
  rig.archives["C:\\FILES\\C\\PRIVATE.ZIP"] = {"A.TXT", "B.TXT"};
  rig.ft.line->add_input("x");
  rig.send_line("PRIVATE.ZIQ\x7fP\r");
  rig.send_line("OPENUQ\x7fP\r");
  choose_archive(*rig.call);
  EXPECT_EQ(rig.ft.call.archive_name, "PRIVATE.ZIP") << rig.sent();
  EXPECT_NE(rig.sent().find("PRIVATE.ZIQ\b \bP\r\n"), std::string::npos) << rig.sent();
  // Six masks for the six keys, one rubbed out, one for the last P; the \x10 is the end of the
  // password prompt.
  EXPECT_NE(rig.sent().find("\x10 ******\b \b*"), std::string::npos) << rig.sent();
}

TEST(ChooseArchive, TheSixteenthPasswordKeyEndsTheEntry) {
  VRig rig;
  rig.files({file("PRIVATE.ZIP", 'C', 1, "ABCDEFGHIJKLMN")});
  // P is the sixteenth key and ends the entry with no Enter and no mask, hence 15 stars. The "M"
  // after it therefore goes to the menu's prompt and not into the password.
  rig.type("PRIVATE.ZIP\rABCDEFGHIJKLMNOPM\r");
  choose_archive(*rig.call);
  EXPECT_NE(rig.sent().find(std::string(15, '*') + "SECURITY VIOLATION"), std::string::npos)
      << rig.sent();
}

// Five members open the personal archive and a single one closes it for this archive, as does the
// caller's own MYFILE01.ZIP although it has two. A state of closed_for_call outlasts any switch.
TEST(ChooseArchive, ASwitchMakesTheNewArchiveCurrent) {
  using enum MyfileState;
  struct Case {
    const char* name;
    char area;
    int status;
    std::vector<std::string> members;
    MyfileState state_before;
    MyfileState state_after;
  } cases[] = {
      {"FIVE.ZIP", 'A', 0, {"A", "B", "C", "D", "E"}, closed_for_archive, open},
      {"SINGLE.ZIP", 'C', 0, {"A"}, open, closed_for_archive},
      // The caller's own, protected or not.
      {"MYFILE01.ZIP", 'C', 1, {"A", "B"}, open, closed_for_archive},
      {"FIVE.ZIP", 'A', 0, {"A", "B", "C", "D", "E"}, closed_for_call, closed_for_call},
  };
  for (const Case& c : cases) {
    VRig rig;
    // Every record holds a password but none is typed: status 0 does not ask for it, and the
    // caller's own archive does not even at status 1.
    rig.files({file(c.name, c.area, c.status, "secret")});
    const std::string path = std::string("C:\\FILES\\") + c.area + "\\" + c.name;
    rig.archives[path] = c.members;
    rig.ft.call.myfile_state = c.state_before;
    // These three start away from their reset values, so that the checks below can see the switch
    // clear them.
    rig.ft.call.archive_added = 2;
    rig.call->test_done = true;
    rig.call->test_failed = true;
    // No "M" follows, as a switch leaves the menu by itself.
    rig.type(std::string(c.name) + "\r");
    choose_archive(*rig.call);
    const CallRecord& r = rig.ft.call;
    EXPECT_EQ(r.archive_name, c.name);
    EXPECT_EQ(r.archive_path, path);
    EXPECT_EQ(r.myfile_state, c.state_after) << c.name;
    EXPECT_EQ(r.archive_added, 0);
    EXPECT_FALSE(rig.call->test_done);
    EXPECT_FALSE(rig.call->test_failed);
    EXPECT_EQ(rig.call->members.member_count, static_cast<int>(c.members.size()) + 1);
    if (c.state_after == open) {
      // Sized one above the member count, which is itself one above the members: five members give
      // a count of 6 and 7 flags. The flags are set up only when the state becomes open, so only
      // then are they checked.
      EXPECT_EQ(rig.call->transferred_flags.size(), c.members.size() + 2);
    }
    EXPECT_EQ(rig.tmp.read("BBS/ACTIVITY.LOG"),
              std::string("      * Compressed file viewed on ") + c.name + "\r\n");
    EXPECT_EQ(rig.log(), std::string("      *****  Viewed ") + c.name + " *****\r\n");
    // After a switch the previous archive's listing stays under the saved name, next to the new
    // one.
    EXPECT_EQ(rig.tmp.read("WORK/QX!-SVVV"), zip_listing({"ONE.TXT", "TWO.TXT", "THREE.TXT"}));
    EXPECT_EQ(rig.tmp.read("WORK/QX!-VVV"), zip_listing(c.members));
  }
}

TEST(ChooseArchive, AMissingFileBaseIsARefusal) {
  // files() is not called, so there is no FILESPEC.DAT to open. The search must end in the refusal
  // text and the prompt again, not in an error that leaves the menu.
  VRig rig;
  rig.type("ANY.ZIP\rM\r");
  choose_archive(*rig.call);
  EXPECT_NE(rig.sent().find("SEARCHING....The file base can not be searched at this time.\r\n"),
            std::string::npos);
  EXPECT_EQ(rig.log(), "      The file base can not be searched at this time.\r\n");
}

// The FILE AREAS screen and the area listing.

std::vector<std::string> screen_lines(const std::string& sent) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = sent.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(sent.substr(at, end - at));
  lines.push_back(sent.substr(at));
  return lines;
}

TEST(FileAreas, AllLettersWithTheCallersNames) {
  VRig rig;
  rig.files({});
  rig.type(
      "L\r"
      "B"
      "Z"
      "\r"
      "M\r");
  choose_archive(*rig.call);
  const std::string& sent = rig.sent();
  const std::size_t start = sent.find('\x0c');
  ASSERT_NE(start, std::string::npos);
  const auto lines = screen_lines(sent.substr(start + 1));
  const std::string title = "\xba THE DEMO BOARD FILE AREAS \xba";
  ASSERT_EQ(title.size(), 29u);
  // (79 - 29) / 2 blanks; the bar is the title less its two side characters, 27.
  const std::string margin(25, ' ');
  EXPECT_EQ(lines[0], margin + "\xc9" + std::string(27, '\xcd') + "\xbb");
  EXPECT_EQ(lines[1], margin + title);
  EXPECT_EQ(lines[2], margin + "\xc8" + std::string(27, '\xcd') + "\xbc");
  EXPECT_EQ(lines[3], "");
  // "General" and 27 blanks fill the 34 of the left column, as "Games" and 29 do on the next line.
  EXPECT_EQ(lines[4], "[A] - General" + std::string(27, ' ') + "[B] - " + std::string(31, ' '));
  EXPECT_EQ(lines[5], "[C] - Games" + std::string(29, ' ') + "[D] - " + std::string(31, ' '));
  EXPECT_EQ(lines[16], "[Y] - " + std::string(34, ' ') + "[Z] - " + std::string(31, ' '));
  EXPECT_EQ(lines[17], "");
  EXPECT_EQ(lines[18], "");
  // B and Z are ignored; Enter goes back to the V prompt.
  EXPECT_EQ(lines[19], "Enter [AC] to list or [ENTER] for previous menu \xcd\xcd\xcd\x10 ");
  EXPECT_EQ(lines[20], kPrompt + "M");
}

TEST(FileAreas, ControlBytesAnUploaderTypedNeverReachTheCaller) {
  VRig rig;
  FilespecRecord r = file("EVIL.ZIP", 'C');
  r.description1 = "clear\x1b[2J\x1b[Hscreen";
  r.description2 = "two\r\nlines\x07\x7f";
  r.uploader = "\x1b]0;title\x07";
  rig.files({r});
  rig.tmp.write("BBS/AREA-C.BBS", "");
  // L and Enter open the areas, c picks area C in lower case, the next Enter answers the
  // press-return prompt, the one after leaves the areas screen, and M with Enter ends the menu.
  rig.type("L\rc\r\rM\r");
  choose_archive(*rig.call);
  const std::string& sent = rig.sent();
  EXPECT_EQ(sent.find('\x1b'), std::string::npos);  // colours are off: no escape at all
  EXPECT_EQ(sent.find('\x07'), std::string::npos);
  EXPECT_NE(sent.find("clear_[2J_[Hscreen\r\n"), std::string::npos) << sent;
  // The uploader's 10 bytes stay 10 characters, with "_" for the escape and the bell, so 9 blanks
  // fill the field of 19.
  EXPECT_NE(sent.find("Up by: _]0;title_" + std::string(9, ' ') + " | two__lines__\r\n"),
            std::string::npos)
      << sent;
}

// The 8-bit introducers too (155 is ESC [ to a terminal that reads 8-bit
// controls, 157 starts a title, 144 a device string), in every field L
// shows from FILESPEC.DAT; the CP437 letters of 128 to 159 stay.
TEST(FileAreas, EightBitControlsAnUploaderTypedNeverReachTheCaller) {
  VRig rig;
  // Split after the escape so that the 1 is not read as one more hex digit of it.
  FilespecRecord r = file(
      "E\x9b"
      "1.ZIP",
      'C');
  r.description1 =
      "clear\x9b"
      "2J\x9b"
      "Hscreen";
  r.description2 = "two\x90lines\x9c caf\x82";
  r.uploader =
      "\x9d"
      "0;title\x9f\x9b"
      "5m";
  rig.files({r});
  rig.tmp.write("BBS/AREA-C.BBS",
                "text \x9b"
                "2J\r\n");
  rig.type("L\rc\r\rM\r");
  choose_archive(*rig.call);
  const std::string& sent = rig.sent();
  // Looks through the whole output, so the echo, the headings and the area text are covered as
  // well as the fields of the record.
  for (char c : std::string("\x90\x98\x9b\x9d\x9e\x9f"))
    EXPECT_EQ(sent.find(c), std::string::npos) << int(static_cast<unsigned char>(c));
  EXPECT_NE(sent.find("E_1.ZIP"), std::string::npos) << sent;
  EXPECT_NE(sent.find("clear_2J_Hscreen\r\n"), std::string::npos) << sent;
  EXPECT_NE(sent.find("Up by: _0;title__5m" + std::string(7, ' ') + " | two_lines\x9c caf\x82\r\n"),
            std::string::npos)
      << sent;
  // The area text goes through the display set, which turns what it does not know into a blank,
  // where the record's fields get "_".
  EXPECT_NE(sent.find("text  2J\r\n"), std::string::npos) << sent;  // the area text: a blank
}

// The area text uses up the first page. With 15 lines one entry brings the counter to 20 and there
// is no pause; with 16 it reaches 21 and there is one. Twenty entries without a text pause after 7
// and 14, and the last 6 reach only 18.
TEST(FileAreas, AnAreaListingPagesAfterTheAreaText) {
  struct Case {
    int text_lines;
    int entries;
    int pauses;
  } cases[] = {{0, 6, 0}, {0, 7, 1}, {19, 1, 1}, {16, 2, 1}, {15, 1, 0}, {0, 0, 0}, {0, 20, 2}};
  for (const Case& c : cases) {
    VRig rig;
    std::vector<FilespecRecord> records;
    for (int i = 0; i < c.entries; ++i) {
      records.push_back(file("F" + std::to_string(i) + ".ZIP", 'C'));
      // A record of another area follows each one of C, so a walk that let one through would show
      // "OTHER".
      records.push_back(file("OTHER" + std::to_string(i) + ".ZIP", 'A'));
    }
    rig.files(records);
    std::string text;
    for (int i = 1; i <= c.text_lines; ++i)
      text += "Area text line \"" + std::to_string(i) + "\"\r\n";
    rig.tmp.write("BBS/AREA-C.BBS", text);
    std::string keys = "L\rc";
    // One "Y" for each pause expected. The count has to be exact, as the Enters that follow are
    // meant for the press-return prompt and the areas screen.
    for (int i = 0; i < c.pauses; ++i) keys += "Y";
    rig.type(keys + "\r\rM\r");
    choose_archive(*rig.call);
    const std::string& sent = rig.sent();
    EXPECT_EQ(count_of(sent, "MORE (Y/N)"), static_cast<std::size_t>(c.pauses))
        << c.text_lines << " " << c.entries;
    // The header stands once at the start and again after every pause, even when no entry is left
    // to follow it.
    EXPECT_EQ(count_of(sent, "Listing: [C] - Games\r\n\r\n"),
              static_cast<std::size_t>(c.pauses + 1));
    EXPECT_EQ(count_of(sent, "DL =  0   Up by: JANE SYSOP          | second line\r\n"),
              static_cast<std::size_t>(c.entries));
    EXPECT_EQ(sent.find("OTHER"), std::string::npos);
    if (c.text_lines > 0) {
      EXPECT_NE(sent.find("C\r\n\x0c"
                          "Area text line  1 \r\n"),
                std::string::npos)
          << sent;
    }
    // Expected in every case, an area without records included, as none of these listings is
    // stopped.
    EXPECT_NE(sent.find("\r\n" + kReturn), std::string::npos);
    if (c.entries > 0) {
      EXPECT_NE(sent.find("F0.ZIP             1234   " + shared::day_to_date(142000) +
                          " | first line of F0.ZIP\r\n"),
                std::string::npos)
          << sent;
    }
  }
}

// The pause comes after F6.ZIP, the seventh entry, so F7.ZIP must not appear. "N" leads straight
// to a second areas screen with no press-return prompt; that is why a single Enter is enough to
// leave before "M".
TEST(FileAreas, NoAtAPauseGoesBackToTheAreasScreen) {
  VRig rig;
  std::vector<FilespecRecord> records;
  for (int i = 0; i < 10; ++i) records.push_back(file("F" + std::to_string(i) + ".ZIP", 'A'));
  rig.files(records);
  rig.type("L\rAN\rM\r");
  choose_archive(*rig.call);
  EXPECT_EQ(count_of(rig.sent(), "FILE AREAS"), 2u);
  EXPECT_EQ(rig.sent().find(kReturn), std::string::npos);
  EXPECT_EQ(rig.sent().find("F7.ZIP"), std::string::npos);
}

}  // namespace
}  // namespace door
