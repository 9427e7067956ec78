/*
 * Runs TextReader and basic_value over tables of short texts. Two helpers read a text to its end
 * and collect the pieces, so each table row compares a whole list, count and order included.
 */
#include "platform/dos/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dos {
namespace {

std::vector<std::string> lines_of(std::string_view bytes) {
  TextReader reader(bytes);
  std::vector<std::string> out;
  // The loop stops on read_line's result, not on an empty string, because an empty line counts:
  // "A\r\n\r\nB\r\n" must give three entries.
  for (std::string line; reader.read_line(line);) out.push_back(line);
  return out;
}

std::vector<std::string> fields_of(std::string_view bytes) {
  TextReader reader(bytes);
  std::vector<std::string> out;
  for (std::string field; reader.read_field(field);) out.push_back(field);
  return out;
}

using Texts = std::vector<std::string>;

TEST(TextReader, LinesEndAtCarriageReturns) {
  struct Case {
    std::string bytes;
    Texts lines;
  } cases[] = {
      {"", {}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\r\nB", {"A", "B"}},
      {"  lead\r\n", {"  lead"}},
      {"A\nB\r\n", {"A\nB"}},  // a lone line feed stays in the line
      {"A\rB\r", {"A", "B"}},  // a carriage return alone ends one
      {"A\r\n\r\nB\r\n", {"A", "", "B"}},
      {"A\r\n\x1a", {"A"}},  // the end-of-file mark is no line
      {"A\x1a", {"A"}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(c.bytes), c.lines) << c.bytes;
}

// Blanks are dropped only in front of a field, so " b " comes back as "b ", and a line end with
// nothing before it still gives an empty field.
TEST(TextReader, FieldsEndAtCommasAndLineEnds) {
  struct Case {
    std::string bytes;
    Texts fields;
  } cases[] = {
      {"555-1234\r\nC:\\BBS\r\n", {"555-1234", "C:\\BBS"}},
      {"  a, b ,c\r\n", {"a", "b ", "c"}},
      {"\r\nX\r\n", {"", "X"}},
      {"one line\r\n", {"one line"}},
  };
  for (const Case& c : cases) EXPECT_EQ(fields_of(c.bytes), c.fields) << c.bytes;
}

TEST(TextReader, NumbersAreReadAsBasicReadThem) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"12", 12},    {" 7", 7},    {"-3", -3},    {"+4", 4},   {"2.5", 2.5}, {".5", 0.5},
      {"1E3", 1000}, {"1D2", 100}, {"12abc", 12}, {"3 4", 3},  {"", 0},      {"abc", 0},
      {"nan", 0},    {"inf", 0},   {"-inf", 0},   {"0x1F", 0}, {"1e", 1},    {"-", 0},
  };
  // "1e" gives 1 because an exponent without digits is dropped, and "0x1F" gives 0 because the
  // number ends at the x.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(basic_value(c.text), c.value) << c.text;

  TextReader reader("3\r\nnan\r\n");
  double value = -1;
  EXPECT_TRUE(reader.read_number(value));
  EXPECT_EQ(value, 3);
  // A field without a number still counts as read, so only the return value tells this 0 from the
  // 0 set at the end.
  EXPECT_TRUE(reader.read_number(value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(reader.read_number(value));
}

}  // namespace
}  // namespace dos
