#include "platform/comm/telnet.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/dos/fuzz_corpus_for_test.h"

namespace comm {

// The fuzz entry (telnet_fuzz.cc).
int fuzz_telnet(const std::uint8_t* data, std::size_t size);

namespace {

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// A session as a client might send it: negotiation answers, a window-size
// subnegotiation, text with an escaped 255, Enter as CR NUL and as CR LF.
const std::string kClient = bytes({255, 253, 1,  255, 253, 3,  255, 251, 0, 255, 251, 24,
                                   255, 251, 31, 255, 250, 31, 0,   80,  0, 24,  255, 240}) +
                            "ab" + bytes({255, 255}) + "c\r" + bytes({0}) + "d\r\n" +
                            bytes({255, 241, 255, 246}) + "e";
const std::string kData =
    "ab\xff"
    "c\rd\re";

TEST(TelnetDecoder, RemovesCommandsWhereverTheReadsSplit) {
  for (std::size_t cut1 = 0; cut1 <= kClient.size(); ++cut1) {
    for (std::size_t cut2 = cut1; cut2 <= kClient.size(); cut2 += 3) {
      TelnetDecoder d;
      std::string data, replies;
      d.decode(std::string_view(kClient).substr(0, cut1), data, replies);
      d.decode(std::string_view(kClient).substr(cut1, cut2 - cut1), data, replies);
      d.decode(std::string_view(kClient).substr(cut2), data, replies);
      ASSERT_EQ(data, kData) << "cuts " << cut1 << " " << cut2;
      // TERMINAL-TYPE (24) is refused, NAWS (31) taken, once each; the
      // window size is read from the subnegotiation.
      ASSERT_EQ(replies, bytes({255, 254, 24, 255, 253, 31})) << "cuts " << cut1 << " " << cut2;
      ASSERT_EQ(d.window(), (WindowSize{80, 24})) << "cuts " << cut1 << " " << cut2;
    }
  }
}

TEST(TelnetDecoder, WindowSizeAsToldAndAsItChanges) {
  struct Case {
    std::string in;
    WindowSize size;
  } cases[] = {
      {"", {0, 0}},
      {bytes({255, 250, 31, 0, 132, 0, 43, 255, 240}), {132, 43}},
      // A later size replaces the first (the caller's window was resized).
      {bytes({255, 250, 31, 0, 80, 0, 24, 255, 240, 255, 250, 31, 0, 100, 0, 30, 255, 240}),
       {100, 30}},
      // A 255 in the size comes doubled.
      {bytes({255, 250, 31, 0, 255, 255, 1, 0, 255, 240}), {255, 256}},
      // Too short, too long, another option's subnegotiation: no size.
      {bytes({255, 250, 31, 0, 80, 0, 255, 240}), {0, 0}},
      {bytes({255, 250, 31, 0, 80, 0, 24, 0, 255, 240}), {0, 0}},
      {bytes({255, 250, 24, 0, 80, 0, 24, 255, 240}), {0, 0}},
  };
  for (const Case& c : cases) {
    TelnetDecoder d;
    std::string data, replies;
    d.decode(c.in + "k", data, replies);
    EXPECT_EQ(d.window(), c.size) << c.in.size();
    EXPECT_EQ(data, "k");
  }
}

TEST(TelnetDecoder, AnswersEachOptionOnlyOnce) {
  TelnetDecoder d;
  std::string data, replies;
  std::string request = bytes({255, 253, 5, 255, 251, 3});  // DO STATUS, WILL SGA
  for (int i = 0; i < 100; ++i) d.decode(request, data, replies);
  EXPECT_EQ(data, "");
  EXPECT_EQ(replies, bytes({255, 252, 5, 255, 253, 3}));
}

TEST(TelnetDecoder, LoneCrAndBareLfPassThrough) {
  TelnetDecoder d;
  std::string data, replies;
  d.decode("x\ry\nz\r\r\n", data, replies);
  EXPECT_EQ(data, "x\ry\nz\r\r");
}

// A file sent in binary mode keeps its CR NUL and CR LF; the commands and
// IAC IAC are still taken out, wherever the reads split.
TEST(TelnetDecoder, BinaryInputKeepsEveryCr) {
  for (std::size_t cut = 0; cut <= kClient.size(); ++cut) {
    TelnetDecoder d(true);
    std::string data, replies;
    d.decode(std::string_view(kClient).substr(0, cut), data, replies);
    d.decode(std::string_view(kClient).substr(cut), data, replies);
    ASSERT_EQ(data,
              "ab\xff"
              "c\r" +
                  bytes({0}) + "d\r\ne")
        << "cut " << cut;
  }
}

TEST(Telnet, EscapeDoublesIacAndGreetingAsksForCharacterMode) {
  EXPECT_EQ(telnet_escape(bytes({'a', 255, 'b', 255, 255})),
            bytes({'a', 255, 255, 'b', 255, 255, 255, 255}));
  EXPECT_EQ(telnet_greeting(), bytes({255, 251, 1, 255, 251, 3, 255, 251, 0, 255, 253, 0}));
}

// Random input through the fuzz entry (telnet_fuzz.cc), which aborts on a
// broken invariant; IAC is made common so that commands are exercised.
TEST(TelnetDecoderFuzz, RandomInput) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> bias(0, 3);
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(1 + round % 700));
    for (auto& b : data) b = static_cast<std::uint8_t>(bias(rng) == 0 ? 255 : byte(rng));
    fuzz_telnet(data.data(), data.size());
  }
}

TEST(TelnetDecoderFuzz, Corpus) { dos::testing::replay_fuzz_corpus("telnet", fuzz_telnet); }

}  // namespace
}  // namespace comm
