/*
 * Checks both text builders against one sample record, splitting their output at CR LF so that
 * line counts, widths and contents can be compared.
 */
#include "door/menu/notice.h"

#include <gtest/gtest.h>

namespace door {
namespace {

CallRecord personal_call() {
  CallRecord call;
  call.sysop_name = "JOHN SYSOP";
  call.caller_password = "Secret7";
  call.filespec_dir = "C:\\BBS\\";
  // The last 12 characters, MYFILE01.ZIP, are the name the box must show, and the length at which
  // its lines come out 73 wide.
  call.myfile_path = "C:\\BBS\\MYF\\MYFILE01.ZIP";
  call.myfile_area = "M";
  return call;
}

std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  // After the last match start is just past its CR LF, so an unfinished tail makes it differ from
  // the size.
  EXPECT_EQ(start, text.size()) << "text does not end in CR LF";
  return lines;
}

TEST(Notice, BoxNamesTheArchiveAndHidesThePassword) {
  const std::string text = notice_text(personal_call());
  const auto lines = crlf_lines(text);
  // Fatal on a mismatch, because the checks below index up to lines[7].
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(lines[1], " ");
  for (int i = 2; i < 8; ++i) EXPECT_EQ(lines[i].size(), 73u) << i;
  EXPECT_EQ(lines[2], " \xC9" + std::string(70, '\xCD') + "\xBB");
  EXPECT_EQ(lines[3],
            " \xBA You created a file (MYFILE01.ZIP) which requires a password in order \xBA");
  EXPECT_NE(lines[4].find(".  You must download"), std::string::npos);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(lines[5].rfind(" \xBA MYFILE01.ZIP before terminating", 0), 0u);
  EXPECT_EQ(lines[7], " \xC8" + std::string(70, '\xCD') + "\xBC");
  EXPECT_EQ(text.find("Secret7"), std::string::npos);
}

TEST(Notice, HandOffLines) {
  const auto lines = crlf_lines(handoff_text(personal_call()));
  const std::vector<std::string> expected = {
      "JOHN SYSOP", "Secret7", "C:\\BBS\\FILESPEC.DAT", "C:\\BBS\\MYF\\MYFILE01.ZIP", "M", " "};
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace door
