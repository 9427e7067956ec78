#include "tools/door32.h"

#include <gtest/gtest.h>

namespace bbs {
namespace {

// Why `bytes` are refused, after checking that they are.
std::string refusal(std::string_view bytes) {
  const dos::Result<Door32> read = parse_door32(bytes);
  EXPECT_FALSE(read) << "the file was read";
  return read.reason();
}

TEST(Door32Parse, EachLineFeedsItsField) {
  dos::Result<Door32> read =
      parse_door32("2\n7\n115200\nMystic 1.12\n42\n\nsmith\n100\n30\n0\n12\nextra\n");
  ASSERT_TRUE(read) << read.reason();
  Door32 d = *read;
  EXPECT_EQ(d.comm_type, 2);
  EXPECT_EQ(d.handle, 7);
  EXPECT_EQ(d.baud, 115200);
  EXPECT_EQ(d.bbs_id, "Mystic 1.12");
  EXPECT_EQ(d.user_record, 42);
  EXPECT_EQ(d.alias, "smith");
  EXPECT_EQ(d.node, 12);
  const Caller c = caller_from_door32(d);
  EXPECT_EQ(c.name, "SMITH");  // no real name: the alias
  EXPECT_EQ(c.security_level, 100);
  EXPECT_FALSE(c.colour);  // ASCII
  EXPECT_FALSE(c.local_call);
  EXPECT_EQ(c.connection, "115200");
  EXPECT_EQ(c.password, "");
  EXPECT_EQ(c.files_used, 0);

  // A local call: comm type 0, handle -1 allowed.
  read = parse_door32("0\r\n-1\r\n0\r\nX\r\n1\r\nJo Doe\r\njo\r\n5\r\n10\r\n1\r\n1\r\n");
  ASSERT_TRUE(read) << read.reason();
  d = *read;
  EXPECT_TRUE(caller_from_door32(d).local_call);
  EXPECT_TRUE(caller_from_door32(d).colour);
}

TEST(Door32Parse, BadValuesNameTheirLine) {
  const std::string good[] = {"2", "3", "38400", "BBS", "1", "Ann", "ann", "10", "60", "1", "1"};
  struct Row {
    int line;
    std::string value, message;
  } rows[] = {
      {1, "3", "line 1 (comm type): \"3\" is not from 0 to 2"},
      {2, "-1", "line 2 (comm handle): \"-1\" is not from 0"},
      {3, "fast", "line 3 (baud rate): \"fast\" is not a number"},
      {8, "256", "line 8 (security level): \"256\" is not from 0 to 255"},
      {9, "1e3", "line 9 (minutes left): \"1e3\" is not a number"},
      {10, "5", "line 10 (emulation): \"5\" is not from 0 to 4"},
      {11, "100", "line 11 (node number): \"100\" is not from 1 to 99"},
  };
  for (const Row& row : rows) {
    std::string bytes;
    for (int i = 0; i < kDoor32Lines; ++i)
      bytes += (i + 1 == row.line ? row.value : good[i]) + "\r\n";
    const std::string error = refusal(bytes);
    EXPECT_NE(error.find(row.message), std::string::npos) << error;
  }
  std::string error = refusal("2\r\n3\r\n38400\r\nBBS\r\n1\r\n\r\n\r\n10\r\n60\r\n1\r\n1\r\n");
  EXPECT_NE(error.find("line 6 (real name)"), std::string::npos) << error;
  error = refusal("");
  EXPECT_NE(error.find("has 0 lines"), std::string::npos) << error;
}

// No line may carry a control byte into the host files, the log or the
// screens: ESC, BEL, CR (which would start a CALLINFO.BBS line of its own),
// LF-less tabs, NUL and DEL anywhere in any line refuse the file, the
// message naming the line and quoting it with the bytes as \xHH.
TEST(Door32Parse, AControlByteInAnyLineRefusesTheFile) {
  const std::string good[] = {"2", "3", "38400", "BBS", "1", "Ann", "ann", "10", "60", "1", "1"};
  const struct {
    std::string inside;  // put in the middle of the line's good value
    std::string quoted;  // how the message shows it
  } bytes[] = {
      {"\x1b[2J\x1b]0;PWN\x07", "\\x1B[2J\\x1B]0;PWN\\x07"},
      {"\r5\r", "\\x0D5\\x0D"},
      {"\t", "\\x09"},
      {std::string(1, '\0'), "\\x00"},
      {"\x7f", "\\x7F"},
      {"\x1a", "\\x1A"},
  };
  for (int line = 1; line <= kDoor32Lines; ++line) {
    for (const auto& b : bytes) {
      std::string drop;
      std::string value;
      for (int i = 0; i < kDoor32Lines; ++i) {
        std::string v = good[i];
        if (i + 1 == line) v = v.substr(0, 1) + b.inside + "0" + v.substr(1);
        if (i + 1 == line) value = v;
        drop += v + "\r\n";
      }
      SCOPED_TRACE(std::to_string(line) + " " + b.quoted);
      const std::string error = refusal(drop);
      ASSERT_FALSE(error.empty());
      const std::string named = "DOOR32.SYS line " + std::to_string(line) + " (";
      EXPECT_EQ(error.find(named), 0u) << error;
      EXPECT_NE(error.find("holds a control byte at character 2"), std::string::npos) << error;
      EXPECT_NE(error.find(b.quoted), std::string::npos) << error;
      for (char c : error)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 && c != 127) << line << ": " << error;
    }
  }
  // The line ends' own blanks and CRs are no part of the value; bytes above
  // 127 (CP437 letters, UTF-8) are.
  const dos::Result<Door32> d =
      parse_door32("2\r\n3\r\n38400\r\nBBS \t\r\n1\r\nJ\x81rgen\r\r\n\r\n10\r\n60\r\n1\r\n1\r\n");
  ASSERT_TRUE(d) << d.reason();
  EXPECT_EQ(d->bbs_id, "BBS");
  EXPECT_EQ(d->real_name, "J\x81rgen");
}

TEST(Door32Parse, AMessageQuotesTheLineWithoutItsRawBytes) {
  const std::string error = refusal(
      "2\r\n3\r\n38400\r\nBBS\r\n1\r\nAnn\r\nann\r\n1\x9b"
      "0\r\n60\r\n1\r\n1\r\n");
  EXPECT_NE(error.find("line 8 (security level): \"1\\x9B0\" is not a number"), std::string::npos)
      << error;
}

}  // namespace
}  // namespace bbs
