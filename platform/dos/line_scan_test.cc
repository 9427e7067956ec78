#include "platform/dos/line_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dos {
namespace {

// Every line of `text` by `rule`, as a reader that is handed the bytes
// `step` at a time scans them (at least two in hand while more may follow).
std::vector<std::string> lines_of(const std::string& text, LineRule rule, std::size_t step) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  std::size_t had = 0;
  auto in_hand = [&] {
    while (had < text.size() && (had - pos < 2 || had < pos + step))
      had = std::min(text.size(), had + step);
    return std::string_view(text).substr(pos, had - pos);
  };
  for (;;) {
    const std::string_view first = in_hand();
    if (no_line_left(first, had == text.size())) break;
    std::string line;
    for (;;) {
      const std::string_view bytes = in_hand();
      const LineScan scan = scan_line(bytes, had == text.size(), bytes.size(), rule);
      line.append(bytes.substr(0, scan.length));
      pos += scan.next;
      if (scan.ended) break;
    }
    out.push_back(line);
  }
  return out;
}

TEST(LineScan, TheDosRuleAndItsOptionsWhereverTheBytesSplit) {
  struct Case {
    const char* what;
    std::string text;
    LineRule rule;
    std::vector<std::string> lines;
  };
  const LineRule dos{};
  const LineRule any{.lone_line_feed_ends = true};
  const LineRule fields{.comma_ends = true};
  const Case cases[] = {
      {"nothing", "", dos, {}},
      {"a lone end-of-file mark", "\x1a", dos, {}},
      {"CR LF, CR, no end", "a\r\nb\rc", dos, {"a", "b", "c"}},
      {"a lone LF is text", "a\nb\r\n", dos, {"a\nb"}},
      {"LF CR", "a\n\rb", dos, {"a\n", "b"}},
      {"a final mark ends the text", "ab\x1a", dos, {"ab"}},
      {"a mark after the last line end", "a\r\n\x1a", dos, {"a"}},
      {"a mark inside is text",
       "a\x1a"
       "b\r\x1a\x1a",
       dos,
       {"a\x1a"
        "b",
        "\x1a"}},
      {"empty lines", "\r\r\n\r", dos, {"", "", ""}},
      {"lone LF and CR end lines", "a\nb\rc\r\nd", any, {"a", "b", "c", "d"}},
      {"LF CR is two ends", "a\n\rb", any, {"a", "", "b"}},
      {"CR CR LF", "a\r\r\nb", any, {"a", "", "b"}},
      {"a final LF", "a\n\x1a", any, {"a"}},
      {"commas and CR LF", "a,b\r\nc,,d", fields, {"a", "b", "c", "", "d"}},
      {"no LF dropped after a comma", "a,\nb\r\n", fields, {"a", "\nb"}},
  };
  for (const Case& c : cases) {
    for (std::size_t step = 1; step <= c.text.size() + 1; ++step) {
      EXPECT_EQ(lines_of(c.text, c.rule, step), c.lines) << c.what << ", " << step << " at a time";
    }
  }
}

TEST(LineScan, ABoundTakesTextUpToItAndTheLineGoesOn) {
  // A CR right at the bound still takes its LF: the byte after it is in hand.
  LineScan scan = scan_line("abc\r\nd", true, 3);
  EXPECT_EQ(scan.length, 3u);
  EXPECT_FALSE(scan.ended);
  scan = scan_line("\r\nd", true, 3);
  EXPECT_EQ(scan.length, 0u);
  EXPECT_EQ(scan.next, 2u);
  EXPECT_TRUE(scan.ended);
  // While more may follow, the last byte waits for the next scan.
  scan = scan_line("ab\r", false, 10);
  EXPECT_EQ(scan.length, 2u);
  EXPECT_EQ(scan.next, 2u);
  EXPECT_FALSE(scan.ended);
  EXPECT_FALSE(no_line_left("\x1a\x1a", false));
  EXPECT_FALSE(no_line_left("\x1a", false));
  EXPECT_TRUE(no_line_left("\x1a", true));
}

}  // namespace
}  // namespace dos
