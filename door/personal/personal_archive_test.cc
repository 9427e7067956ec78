// Menu C over the fake terminal, with a runner that plays the archivers in
// the call's extraction folder: the half rule, the files-left rule, a member
// already transferred, transfers that fail, the question, the refusal
// screen, and members named like files the call did not make.

#include "door/personal/personal_archive.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <set>

#include "door/members/members_test_rig.h"

namespace door {
namespace {

using testing::count_of;
using testing::MembersRig;

const std::string kQuestion = "  Do you want to add another file  (Y/N) : ";
const std::string kReturn = std::string(11, ' ') + "\xb0\xb0\xb0\xb0";

// A rig whose extractor writes the members it knows into the directory it
// runs in and whose adder appends the file's name to the personal archive,
// as the stand-ins do; either can be made to fail.
struct TransferRig : MembersRig {
  std::set<std::string> present;  // members the extractor can extract
  bool add_fails = false;
  int failed_status = 1;           // the failing extractor's or adder's exit status
  std::vector<std::string> added;  // members the adder took
  std::vector<std::string> run_in;

  TransferRig() {
    tmp.mkdir("BBS/MYF");
    ft.call.files_left = 23;
    ft.call.myfile_path = "C:\\BBS\\MYF\\MYFILE01.ZIP";
    runner.set_action([this](const dos::Command& c) {
      run_in.push_back(dos->current_directory());
      dos->write_file(c.output_file, "output\r\n");
      if (c.program == "pkunzip" || (c.program == "pak" && c.args[0] == "e")) {
        for (const std::string& name : present)
          if (strcasecmp(name.c_str(), c.args.at(2).c_str()) == 0) {
            dos->write_file(c.args[2], "data of " + name);
            return 0;
          }
        return failed_status;
      }
      if (add_fails || !dos->exists(c.args.at(2))) return failed_status;
      added.push_back(c.args[2]);
      dos->append_file(c.args[1], c.args[2] + "\n");
      return 0;
    });
  }
  // n members F0001 ... that can all be extracted.
  void transferable(int n) {
    numbered_members(n);
    for (int i = 1; i <= n; ++i) present.insert("F000" + std::to_string(i));
  }
};

TEST(PersonalArchive, TheHalfRuleClosesTheOptionForTheArchive) {
  struct Case {
    int members;
    int transfers;  // before the option closes
  } cases[] = {{2, 1}, {3, 1}, {4, 2}, {5, 2}, {9, 4}};
  for (const Case& c : cases) {
    TransferRig rig;
    rig.transferable(c.members);
    std::string keys;
    for (int i = 1; i <= c.transfers; ++i) keys += std::to_string(i) + "\rY";
    rig.type(keys + "\r");
    make_personal_archive(*rig.call);
    const CallRecord& r = rig.ft.call;
    EXPECT_EQ(r.myfile_state, MyfileState::closed_for_archive) << c.members;
    EXPECT_EQ(r.archive_added, c.transfers) << c.members;
    EXPECT_EQ(r.myfile_added, c.transfers) << c.members;
    EXPECT_TRUE(rig.call->myfile_made);
    EXPECT_EQ(rig.added.size(), static_cast<std::size_t>(c.transfers));
    // The question after every transfer but the last, then the press-return
    // prompt without the success text.
    EXPECT_EQ(count_of(rig.sent(), "Transfer was successfully." + kQuestion),
              static_cast<std::size_t>(c.transfers - 1))
        << c.members;
    EXPECT_NE(rig.sent().find(" and transfering to MYFILE01.ZIP\r\n\r\n" + kReturn),
              std::string::npos)
        << rig.sent();
    for (int i = 1; i <= c.transfers; ++i)
      EXPECT_TRUE(rig.call->transferred_flags.at(static_cast<std::size_t>(i)));
  }
}

TEST(PersonalArchive, OneFileLeftClosesTheOptionForTheCall) {
  TransferRig rig;
  rig.ft.call.files_left = 1;
  rig.transferable(5);
  rig.type("2\r\r");
  make_personal_archive(*rig.call);
  const CallRecord& r = rig.ft.call;
  EXPECT_EQ(r.myfile_state, MyfileState::closed_for_call);
  EXPECT_EQ(r.myfile_added, 1);
  EXPECT_EQ(rig.sent().find("Transfer was successfully."), std::string::npos);
  EXPECT_EQ(rig.sent().find(kQuestion), std::string::npos);
  EXPECT_NE(
      rig.sent().find("\r\nExtracting F0002 and transfering to MYFILE01.ZIP\r\n\r\n" + kReturn),
      std::string::npos)
      << rig.sent();
  EXPECT_EQ(rig.log(), "      F0002 is added to MYFILE01.ZIP\r\n");
  ASSERT_EQ(rig.runner.commands.size(), 2u);
  EXPECT_EQ(rig.runner.commands[0].text(), "pkunzip -e C:\\FILES\\DEMO.ZIP F0002 >QX!-CCC");
  EXPECT_EQ(rig.runner.commands[1].text(), "pkzip -u C:\\BBS\\MYF\\MYFILE01.ZIP F0002 >QX!-CCC");
  // Both ran in the call's folder, which went when C returned.
  EXPECT_EQ(rig.run_in, (std::vector<std::string>{"C:\\WORK\\QX!-X000", "C:\\WORK\\QX!-X000"}));
  EXPECT_FALSE(rig.tmp.has("WORK/QX!-X000"));
  EXPECT_EQ(rig.dos->current_directory(), "C:\\WORK");
}

TEST(PersonalArchive, AMemberAlreadyTransferredMovesNothing) {
  TransferRig rig;
  rig.members({"readme.doc  ", "b.txt       ", "c.txt       ", "d.txt       ", "e.txt       "});
  rig.present = {"README.DOC"};
  // 1, the question answered with Enter, 1 again, then N.
  rig.type("1\r\r1\rN");
  make_personal_archive(*rig.call);
  EXPECT_EQ(rig.ft.call.myfile_added, 1);
  EXPECT_EQ(rig.ft.call.archive_added, 1);
  EXPECT_EQ(rig.runner.commands.size(), 2u);
  // The 12-character entry as the table has it, blanks included, after an
  // ended line, then the question on the same line.
  EXPECT_NE(rig.sent().find("\r\nreadme.doc   was already transfered." + kQuestion),
            std::string::npos)
      << rig.sent();
  // Enter at the question showed the grid again on a cleared screen.
  EXPECT_EQ(count_of(rig.sent(), "\x0c\r\n NO  FILENAME"), 1u);
  EXPECT_EQ(rig.ft.call.myfile_state, MyfileState::open);
}

TEST(PersonalArchive, AFailedTransferIsToldAndMovesNothing) {
  // An archiver that ends with kExitNoRoom had no room: the log names the
  // folder as full, though the folder has room by the time the door looks.
  struct Case {
    const char* what;
    bool extractable;
    bool add_fails;
    int status;
    std::string text;
    std::string why;  // after the text in the log
  } cases[] = {
      {"not extracted", false, false, 1, "Transfer failed: F0001 could not be extracted", ""},
      {"not added", true, true, 1, "Transfer failed: F0001 could not be added to MYFILE01.ZIP", ""},
      {"no room to extract", false, false, dos::kExitNoRoom,
       "Transfer failed: F0001 could not be extracted", ": the work folder C:\\WORK is full"},
      {"no room to add", true, true, dos::kExitNoRoom,
       "Transfer failed: F0001 could not be added to MYFILE01.ZIP",
       ": the personal archives' folder C:\\BBS\\MYF is full"},
  };
  for (const Case& c : cases) {
    TransferRig rig;
    rig.numbered_members(4);
    if (c.extractable) rig.present = {"F0001"};
    rig.add_fails = c.add_fails;
    rig.failed_status = c.status;
    rig.type("1\rN");
    make_personal_archive(*rig.call);
    const CallRecord& r = rig.ft.call;
    EXPECT_EQ(r.myfile_added, 0) << c.what;
    EXPECT_EQ(r.archive_added, 0) << c.what;
    EXPECT_EQ(r.myfile_state, MyfileState::open) << c.what;
    EXPECT_FALSE(rig.call->myfile_made) << c.what;
    EXPECT_FALSE(rig.call->transferred_flags.size() > 1 && rig.call->transferred_flags[1]);
    EXPECT_EQ(rig.sent().find("Transfer was successfully."), std::string::npos) << c.what;
    EXPECT_NE(rig.sent().find(" and transfering to MYFILE01.ZIP\r\n" + c.text + "\r\n" + kQuestion),
              std::string::npos)
        << c.what << rig.sent();
    EXPECT_EQ(rig.log(), "      " + c.text + c.why + "\r\n") << c.what;
    // No add is tried for a member that was not extracted.
    EXPECT_EQ(rig.runner.commands.size(), c.extractable ? 2u : 1u) << c.what;
    EXPECT_FALSE(rig.tmp.has("WORK/QX!-X000"));
  }
}

TEST(PersonalArchive, ThePersonalArchiveOfAPakCallTakesZipMembersWithPak) {
  TransferRig rig;
  rig.ft.call.myfile_path = "C:\\BBS\\MYF\\MYFILE01.PAK";
  rig.transferable(4);
  rig.type("3\rN");
  make_personal_archive(*rig.call);
  ASSERT_EQ(rig.runner.commands.size(), 2u);
  EXPECT_EQ(rig.runner.commands[0].text(), "pkunzip -e C:\\FILES\\DEMO.ZIP F0003 >QX!-CCC");
  EXPECT_EQ(rig.runner.commands[1].text(), "pak u C:\\BBS\\MYF\\MYFILE01.PAK F0003 >QX!-CCC");
}

TEST(PersonalArchive, MembersNamedLikeFilesTheCallDidNotMakeStayUntouched) {
  TransferRig rig;
  for (const char* name : {"QX!-VVV", "CONFIGWC.BBS", "QX!-CCC"})
    rig.tmp.write(std::string("WORK/") + name, "mine");
  rig.members({"QX!-VVV     ", "CONFIGWC.BBS", "QX!-CCC     ", "x.txt       "});
  rig.present = {"QX!-VVV", "CONFIGWC.BBS", "QX!-CCC"};
  rig.type("1\rY2\rN");
  make_personal_archive(*rig.call);
  for (const char* name : {"QX!-VVV", "CONFIGWC.BBS", "QX!-CCC"})
    EXPECT_EQ(rig.tmp.read(std::string("WORK/") + name), "mine") << name;
  EXPECT_EQ(rig.added, (std::vector<std::string>{"QX!-VVV", "CONFIGWC.BBS"}));
}

TEST(PersonalArchive, TheRefusalScreen) {
  const std::vector<std::string> reasons = {
      " *  You wont be able to download MYFILE01.ZIP",
      "",
      "       - You have exceeded your total number of download.",
      "       - You do not have access to the file area where MYFILE01.ZIP",
      "         is located.",
      "",
      " *  You have reached the maximum number of files that can be transfer in",
      "    MYFILE01.ZIP.  You have to download MYFILE01.ZIP before this option",
      "    can be enable.",
      "",
  };
  struct Case {
    std::string archive;
    MyfileState state;
    bool myfile_line;
  } cases[] = {{"ONE.ZIP", MyfileState::closed_for_archive, false},
               {"DEMO.ZIP", MyfileState::closed_for_call, false},
               {"MYFILE01.ZIP", MyfileState::closed_for_archive, true}};
  for (const Case& c : cases) {
    TransferRig rig;
    rig.ft.call.archive_name = c.archive;
    rig.ft.call.myfile_path = "C:\\BBS\\MYF\\MYFILE01.ZIP  ";
    rig.ft.call.myfile_state = c.state;
    rig.numbered_members(4);
    rig.type("\r");
    make_personal_archive(*rig.call);
    EXPECT_TRUE(rig.runner.commands.empty());
    std::vector<std::string> want = {
        "",
        "  \xc9" + std::string(67, '\xcd') + "\xbb",
        "  \xba This option is temporary disable due to one or more reasons below \xba",
        "  \xc8" + std::string(67, '\xcd') + "\xbc",
        "",
    };
    if (c.myfile_line) {
      want.push_back(" *  If you are viewing " + c.archive);
      want.push_back("");
    }
    want.insert(want.end(), reasons.begin(), reasons.end());
    const std::string& a = c.archive;
    want.push_back(" *  There is only one file in " + a + ".  It is faster to download");
    want.push_back("    " + a + " than to transfer it to MYFILE01.ZIP.");
    want.push_back("");
    want.push_back(" *  You can not transfer all the files in " + a + " to MYFILE01.ZIP.");
    want.push_back("    It is faster to download " + a + " than to transfer it to");
    want.push_back("    MYFILE01.ZIP");
    std::string text;
    for (const std::string& line : want) text += line + "\r\n";
    EXPECT_EQ(rig.sent().substr(0, text.size() + 1), "\x0c" + text) << c.archive;
    EXPECT_NE(rig.sent().find(text + "\r\n" + kReturn), std::string::npos) << c.archive;
    EXPECT_EQ(rig.ft.call.myfile_state, c.state);
  }
  EXPECT_EQ(
      std::string("  \xba This option is temporary disable due to one or more reasons below \xba")
          .size(),
      71u);
}

}  // namespace
}  // namespace door
