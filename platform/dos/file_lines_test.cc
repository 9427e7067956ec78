/*
 * Checks FileLines by differential testing: the same bytes go through a file on a temporary C:
 * drive and through TextReader in memory, and the two result lists must be equal. TextReader is
 * thus the reference for lines and fields, so those tests hold inputs but no expected outputs.
 * Each result also carries the at_end answer given right after it. The remaining tests state their
 * expectations outright, for what the comparison leaves out: ends_with, the cut at the longest
 * line, and a missing file.
 */
#include "platform/dos/file_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/temp_dir_for_test.h"
#include "platform/dos/text_reader.h"

namespace dos {
namespace {

// Every line and every at_end answer, read the way TextReader reads bytes.
std::vector<std::string> lines_in_memory(const std::string& bytes) {
  std::vector<std::string> out;
  TextReader in(bytes);
  std::string line;
  while (in.read_line(line)) out.push_back(line + (in.at_end() ? "|end" : ""));
  return out;
}

// Members are destroyed in reverse order, so `dos_` goes before the drive map and the temporary
// folder. It is optional because it is built in SetUp, after C: has been mapped.
class FileLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drives_.set('C', tmp_.path());
    dos_.emplace(drives_, 'C');
  }
  // The default `max` of 1 MiB is longer than any input compared with TextReader here, so no line
  // is cut and the lists can match exactly. Each call rewrites T.TXT.
  std::vector<std::string> lines_from_file(const std::string& bytes, std::size_t max = 1 << 20) {
    tmp_.write("T.TXT", bytes);
    FileLines in(*dos_, "C:\\T.TXT", max);
    std::vector<std::string> out;
    std::string line;
    while (in.read_line(line)) out.push_back(line + (in.at_end() ? "|end" : ""));
    return out;
  }
  testing::TempDir tmp_;
  DriveMap drives_;
  std::optional<Dos> dos_;
};

TEST_F(FileLinesTest, ReadsTheLinesTextReaderReads) {
  // The mark followed by "b" is written as two literals because a hex escape takes every hex digit
  // after it: "\x1ab" would be one escape, not two characters.
  const std::string cases[] = {"",
                               "a",
                               "a\r\n",
                               "a\r\nb",
                               "a\rb\r",
                               "a\nb\r\n",
                               "\r\n\r\n",
                               "a\r\n\x1a",
                               "a\x1a",
                               "\x1a",
                               "a\x1a\x1a",
                               "a\r\n\x1a\x1a",
                               "a\x1a"
                               "b",
                               "\r",
                               "\n",
                               "a\r\r\nb\r\n\r"};
  for (const std::string& c : cases) EXPECT_EQ(lines_from_file(c), lines_in_memory(c)) << c;
  // Lines across the reader's pieces, and random bytes rich in line ends.
  std::string long_lines;
  // Lengths run from 0 to 96 and start over, about 249,000 bytes in all, so the line ends fall at
  // ever different offsets.
  for (int i = 0; i < 5000; ++i)
    long_lines += std::string(static_cast<std::size_t>(i % 97), 'x') + "\r\n";
  EXPECT_EQ(lines_from_file(long_lines), lines_in_memory(long_lines));
  // The fixed seed makes each run use the same bytes, so a round number printed on failure can be
  // reproduced.
  std::mt19937 random(7);
  const char alphabet[] = {'\r', '\n', '\x1a', 'a', ' '};
  for (int round = 0; round < 50; ++round) {
    // Sizes run from 0 to 39999; the blanks are placeholders that the next loop overwrites.
    std::string bytes(random() % 40000, ' ');
    for (char& b : bytes) b = alphabet[random() % sizeof alphabet];
    ASSERT_EQ(lines_from_file(bytes), lines_in_memory(bytes)) << round;
  }
}

// Every field and every at_end answer, read the way TextReader reads bytes.
std::vector<std::string> fields_in_memory(const std::string& bytes) {
  std::vector<std::string> out;
  TextReader in(bytes);
  std::string field;
  while (in.read_field(field)) out.push_back(field + (in.at_end() ? "|end" : ""));
  return out;
}

TEST_F(FileLinesTest, ReadsTheFieldsTextReaderReads) {
  // Uses FileLines' own default of 64 KiB, which still exceeds the longest input below (39999
  // bytes), so no field is cut.
  auto fields_from_file = [&](const std::string& bytes) {
    tmp_.write("T.TXT", bytes);
    FileLines in(*dos_, "C:\\T.TXT");
    std::vector<std::string> out;
    std::string field;
    while (in.read_field(field)) out.push_back(field + (in.at_end() ? "|end" : ""));
    return out;
  };
  const std::string cases[] = {"",
                               "a",
                               "a,b",
                               " a , b ,",
                               "a,\r\nb\r\n",
                               "a\r\n,b",
                               ",,",
                               "   ",
                               "  \x1a",
                               "a\x1a",
                               "a,\x1a",
                               "a\r\n\x1a",
                               "a\nb,c\r",
                               "\r\r\n\r",
                               "a\x1a"
                               "b",
                               "a\x1a\x1a",
                               "\x1a,",
                               " ,\r\n \r\n"};
  for (const std::string& c : cases) EXPECT_EQ(fields_from_file(c), fields_in_memory(c)) << c;
  // Fields across the reader's pieces, and random bytes rich in their ends.
  std::mt19937 random(11);
  // The blank and the "a" are listed twice, so each comes up about twice as often as any other
  // byte, giving more leading blanks and longer fields.
  const char alphabet[] = {'\r', '\n', '\x1a', 'a', ' ', ',', ' ', 'a'};
  for (int round = 0; round < 50; ++round) {
    std::string bytes(random() % 40000, ' ');
    for (char& b : bytes) b = alphabet[random() % sizeof alphabet];
    ASSERT_EQ(fields_from_file(bytes), fields_in_memory(bytes)) << round;
  }
}

TEST_F(FileLinesTest, EndsWithLooksAtTheFilesLastBytesWhereverTheReadingIs) {
  tmp_.write("T.TXT", "first\r\nlast\r\n");
  FileLines in(*dos_, "C:\\T.TXT");
  EXPECT_TRUE(in.ends_with("\r\n"));
  EXPECT_TRUE(in.ends_with("first\r\nlast\r\n"));
  EXPECT_FALSE(in.ends_with("x\r\n"));
  // Thirty bytes are more than the 13 in the file, so an end longer than the whole text must give
  // false.
  EXPECT_FALSE(in.ends_with(std::string(30, 'x')));
  std::string line;
  ASSERT_TRUE(in.read_line(line));
  EXPECT_TRUE(in.ends_with("last\r\n"));
  // Getting "last" here shows that the ends_with calls left the reading position alone.
  ASSERT_TRUE(in.read_line(line));
  EXPECT_EQ(line, "last");
  tmp_.write("CUT.TXT", "first\r\nla");
  EXPECT_FALSE(FileLines(*dos_, "C:\\CUT.TXT").ends_with("\r\n"));
}

TEST_F(FileLinesTest, ALineLongerThanTheMostKeepsItsStart) {
  const std::string big = std::string(100000, 'y') + "\r\nnext\r\n";
  const std::vector<std::string> lines = lines_from_file(big, 10);
  // Exactly two lines: the 99,990 bytes past the cut are dropped, not handed out as further lines.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(10, 'y'));
  EXPECT_EQ(lines[1], "next|end");
  tmp_.write("F.TXT", std::string(100000, 'y') + ",next\r\n");
  FileLines fields(*dos_, "C:\\F.TXT", 10);
  std::string field;
  ASSERT_TRUE(fields.read_field(field));
  EXPECT_EQ(field, std::string(10, 'y'));
  ASSERT_TRUE(fields.read_field(field));
  EXPECT_EQ(field, "next");
  // The CR LF went with "next", so no empty field is left after it.
  EXPECT_FALSE(fields.read_field(field));
}

TEST_F(FileLinesTest, AMissingFileIsFileNotFound) {
  try {
    FileLines in(*dos_, "C:\\NONE.TXT");
    // Reached only when the constructor does not throw.
    ADD_FAILURE();
  } catch (const DosError& e) {
    EXPECT_EQ(e.number(), kFileNotFound);
  }
}

}  // namespace
}  // namespace dos
