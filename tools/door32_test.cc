/*
 * Checks the parser on whole drop files held in strings, and the Caller made from the result. One
 * test follows good values into their fields; the other spoils one line at a time and looks for
 * the message that names it.
 */
#include "tools/door32.h"

#include <gtest/gtest.h>

namespace bbs {
namespace {

TEST(Door32Parse, EachLineFeedsItsField) {
  Door32 d;
  std::string error;
  ASSERT_TRUE(
      parse_door32("2\n7\n115200\nMystic 1.12\n42\n\nsmith\n100\n30\n0\n12\nextra\n", d, &error))
      << error;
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
  ASSERT_TRUE(
      parse_door32("0\r\n-1\r\n0\r\nX\r\n1\r\nJo Doe\r\njo\r\n5\r\n10\r\n1\r\n1\r\n", d, &error))
      << error;
  EXPECT_TRUE(caller_from_door32(d).local_call);
  EXPECT_TRUE(caller_from_door32(d).colour);
}

TEST(Door32Parse, BadValuesNameTheirLine) {
  // Valid as it stands, so each failure below comes from the one line that a row replaces.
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
    // i counts from 0 and row.line from 1, hence the i + 1.
    for (int i = 0; i < kDoor32Lines; ++i)
      bytes += (i + 1 == row.line ? row.value : good[i]) + "\r\n";
    Door32 d;
    std::string error;
    EXPECT_FALSE(parse_door32(bytes, d, &error)) << row.message;
    EXPECT_NE(error.find(row.message), std::string::npos) << error;
  }
  Door32 d;
  std::string error;
  EXPECT_FALSE(
      parse_door32("2\r\n3\r\n38400\r\nBBS\r\n1\r\n\r\n\r\n10\r\n60\r\n1\r\n1\r\n", d, &error));
  EXPECT_NE(error.find("line 6 (real name)"), std::string::npos) << error;
  // Empty input gives no lines at all, not one empty line.
  EXPECT_FALSE(parse_door32("", d, &error));
  EXPECT_NE(error.find("has 0 lines"), std::string::npos) << error;
}

}  // namespace
}  // namespace bbs
