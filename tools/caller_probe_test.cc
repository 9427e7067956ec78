/*
 * Checks the byte reader and the charset decision of the caller probe without a socket: bytes go
 * in as strings, and the replies and collected answers are compared. The cases cover split input,
 * refused options, stray keys, random bytes and the precedence of the cursor probe over the
 * terminal name.
 */
#include "tools/caller_probe.h"

#include <gtest/gtest.h>

#include <random>

namespace bbs {
namespace {

using namespace std::string_literals;

// Debian's telnet in tmux answering the host's questions, then the two
// cursor reports (the test character took one column).
const std::string kTelnetAnswers =
    "\xff\xfd\x01\xff\xfd\x03\xff\xfd\x00\xff\xfb\x00"  // DO ECHO, DO SGA, DO/WILL BINARY
    "\xff\xfb\x18\xff\xfb\x1f"                          // WILL TERMINAL-TYPE, WILL NAWS
    "\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"              // NAWS 80 x 25
    "\xff\xfa\x18\x00TMUX-256COLOR\xff\xf0"             // TERMINAL-TYPE IS
    "\x1b[12;1R\x1b[12;2R"s;

TEST(ProbeReader, ReadsTheAnswersHoweverTheyAreSplit) {
  // Both ends are included, so the whole text also arrives in one read beside an empty one. A cut
  // inside a command or an escape sequence fails if the reader loses its state between reads.
  for (std::size_t cut = 0; cut <= kTelnetAnswers.size(); ++cut) {
    ProbeReader reader;
    std::string replies;
    reader.read(kTelnetAnswers.substr(0, cut), replies);
    reader.read(kTelnetAnswers.substr(cut), replies);
    EXPECT_TRUE(reader.telnet_done()) << cut;
    EXPECT_EQ(reader.type(), "TMUX-256COLOR") << cut;
    EXPECT_EQ(reader.cols(), 80);
    EXPECT_EQ(reader.rows(), 25);
    // Only the number after the semicolon is kept: "12;2" gives column 2.
    EXPECT_EQ(reader.report_cols(), (std::vector<int>{1, 2})) << cut;
    // WILL TERMINAL-TYPE is answered with SEND, once; the rest needs nothing.
    EXPECT_EQ(replies, "\xff\xfa\x18\x01\xff\xf0") << cut;
  }
}

TEST(ProbeReader, RefusesWhatItDidNotAskForOnceAndTakesNoKeysForReports) {
  ProbeReader reader;
  std::string replies;
  // WILL 5 twice, DO 39, then WONT for terminal type and window size. A refusal counts as an
  // answer, so telnet_done() holds although no type is known.
  reader.read("\xff\xfb\x05\xff\xfb\x05\xff\xfd\x27\xff\xfc\x18\xff\xfc\x1f", replies);
  EXPECT_EQ(replies, "\xff\xfe\x05\xff\xfc\x27");  // DONT 5 once, WONT 39
  EXPECT_TRUE(reader.telnet_done());
  EXPECT_EQ(reader.type(), "");
  // The x drops the second sequence, so its R is no report. The last sequence stays open until the
  // next read brings the R.
  reader.read("hello\x1b[A\x1b[5;xR\x1b[3;4", replies);
  EXPECT_TRUE(reader.report_cols().empty());
  reader.read("R", replies);
  EXPECT_EQ(reader.report_cols(), (std::vector<int>{4}));
}

TEST(ProbeReader, RandomBytesNeverUpsetIt) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(14);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 64, '\0');
    // At least a quarter of the bytes are 0xff, so that command states are reached often.
    for (char& c : bytes) c = static_cast<char>(random() % 4 == 0 ? 0xff : random() % 256);
    ProbeReader reader;
    std::string replies;
    reader.read(bytes, replies);
    // There are 512 answer slots, each used once, and the longest reply is the six-byte
    // terminal-type request.
    EXPECT_LE(replies.size(), 6 * 512u);
    EXPECT_LE(reader.type().size(), 40u);
  }
}

TEST(DecideCharset, TheProbeDecidesAndTheNameOnlyWithoutIt) {
  struct Row {
    int moved;
    const char* type;
    comm::Charset charset;
    const char* how;
  } rows[] = {
      {1, "ANSI", comm::Charset::utf8, "probe"},
      {3, "XTERM", comm::Charset::cp437, "probe"},
      {2, "", comm::Charset::cp437, "probe"},
      {0, "", comm::Charset::cp437, "probe"},
      {-1, "xterm-256color", comm::Charset::utf8, "terminal type"},
      {-1, "SCREEN", comm::Charset::utf8, "terminal type"},
      {-1, "ansi-bbs", comm::Charset::cp437, "no answer"},
      {-1, "", comm::Charset::cp437, "no answer"},
  };
  // A move of 3 beats even the name XTERM; names count only at -1, where case and a suffix such as
  // "-256color" do not matter.
  for (const Row& row : rows) {
    const CallerTerminal t = decide_charset(row.moved, row.type);
    EXPECT_EQ(t.charset, row.charset) << row.moved << " " << row.type;
    EXPECT_EQ(t.decided_by, row.how) << row.moved << " " << row.type;
  }
}

}  // namespace
}  // namespace bbs
