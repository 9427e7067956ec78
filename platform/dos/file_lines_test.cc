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

class FileLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drives_.set('C', tmp_.path());
    dos_.emplace(drives_, 'C');
  }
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
  const std::string cases[] = {
      "",           "a",          "a\r\n",       "a\r\nb",         "a\rb\r",      "a\nb\r\n",
      "\r\n\r\n",   "a\r\n\x1a",  "a\x1a",       "\x1a",           "a\x1a\x1a",   "a\r\n\x1a\x1a",
      "a\x1a" "b",  "\r",         "\n",          "a\r\r\nb\r\n\r"};
  for (const std::string& c : cases) EXPECT_EQ(lines_from_file(c), lines_in_memory(c)) << c;
  // Lines across the reader's pieces, and random bytes rich in line ends.
  std::string long_lines;
  for (int i = 0; i < 5000; ++i) long_lines += std::string(static_cast<std::size_t>(i % 97), 'x') + "\r\n";
  EXPECT_EQ(lines_from_file(long_lines), lines_in_memory(long_lines));
  std::mt19937 random(7);
  const char alphabet[] = {'\r', '\n', '\x1a', 'a', ' '};
  for (int round = 0; round < 50; ++round) {
    std::string bytes(random() % 40000, ' ');
    for (char& b : bytes) b = alphabet[random() % sizeof alphabet];
    ASSERT_EQ(lines_from_file(bytes), lines_in_memory(bytes)) << round;
  }
}

TEST_F(FileLinesTest, ALineLongerThanTheMostKeepsItsStart) {
  const std::string big = std::string(100000, 'y') + "\r\nnext\r\n";
  const std::vector<std::string> lines = lines_from_file(big, 10);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(10, 'y'));
  EXPECT_EQ(lines[1], "next|end");
}

TEST_F(FileLinesTest, AMissingFileIsFileNotFound) {
  try {
    FileLines in(*dos_, "C:\\NONE.TXT");
    ADD_FAILURE();
  } catch (const DosError& e) {
    EXPECT_EQ(e.number(), kFileNotFound);
  }
}

}  // namespace
}  // namespace dos
