/*
 * Checks the key decoder from outside, by the events that given bytes produce. Table cases go
 * through `decode`, which feeds a fresh decoder and then reports a pause; tests about held or
 * split input drive a `KeyDecoder` themselves to choose when, or whether, `timeout` is called. The
 * last two tests go through `fuzz_key_decoder`, which returns nothing useful to compare and
 * signals a broken invariant by aborting.
 */
#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/dos/fuzz_corpus_for_test.h"

namespace console {

// The fuzz entry (key_decoder_fuzz.cc).
int fuzz_key_decoder(const std::uint8_t* data, std::size_t size);

namespace {

// The closing `timeout` settles whatever is still held, so a lone ESC shows up as a key and an
// unfinished sequence as nothing.
std::vector<KeyEvent> decode(std::string_view bytes, bool then_timeout = true) {
  KeyDecoder d;
  std::vector<KeyEvent> out;
  d.feed(bytes, out);
  if (then_timeout) d.timeout(out);
  return out;
}

constexpr std::uint8_t kExt = kFlagExtended;

// Expected scan codes are written as plain numbers, so a wrong constant in `scan` fails here too.
// Shift+F6, for example, is 84 + 5 = 89, and Alt+F10 is 104 + 9 = 113.
TEST(KeyDecoder, SequencesOfTheCommonTerminals) {
  struct Case {
    const char* name;
    std::string_view bytes;
    KeyEvent key;
  } cases[] = {
      {"xterm F1", "\x1bOP", extended_key(59)},
      {"xterm F4", "\x1bOS", extended_key(62)},
      {"vt F1", "\x1b[11~", extended_key(59)},
      {"vt F5", "\x1b[15~", extended_key(63)},
      {"vt F6", "\x1b[17~", extended_key(64)},
      {"vt F7", "\x1b[18~", extended_key(65)},
      {"vt F10", "\x1b[21~", extended_key(68)},
      {"linux F1", "\x1b[[A", extended_key(59)},
      {"linux F5", "\x1b[[E", extended_key(63)},
      {"up", "\x1b[A", extended_key(72, kExt)},
      {"up app mode", "\x1bOA", extended_key(72, kExt)},
      {"down", "\x1b[B", extended_key(80, kExt)},
      {"home xterm", "\x1b[H", extended_key(71, kExt)},
      {"home vt", "\x1b[1~", extended_key(71, kExt)},
      {"home rxvt", "\x1b[7~", extended_key(71, kExt)},
      {"home app mode", "\x1bOH", extended_key(71, kExt)},
      {"delete", "\x1b[3~", extended_key(83, kExt)},
      {"alt+up", "\x1b[1;3A", extended_key(72, kExt | kFlagAlt)},
      {"shift+F6", "\x1b[17;2~", extended_key(89, kFlagShift)},
      {"ctrl+F1", "\x1b[1;5P", extended_key(94, kFlagCtrl)},
      {"alt+F10", "\x1b[21;3~", extended_key(113, kFlagAlt)},
      {"F12", "\x1b[24~", extended_key(134)},
      {"alt+d",
       "\x1b"
       "d",
       extended_key(32, kFlagAlt)},
      {"alt+D",
       "\x1b"
       "D",
       extended_key(32, kFlagAlt | kFlagCapsLock)},
      {"alt+x", "\x1bx", extended_key(45, kFlagAlt)},
      {"lone escape", "\x1b", KeyEvent{27, 1, 0}},
      {"letter", "a", KeyEvent{'a', 30, 0}},
      {"capital", "Q", KeyEvent{'Q', 16, 0}},
      {"digit", "7", KeyEvent{'7', 8, 0}},
      {"enter", "\r", KeyEvent{13, 28, 0}},
      {"DEL is back-space", "\x7f", KeyEvent{8, 14, 0}},
      {"ctrl+c", "\x03", KeyEvent{3, 46, kFlagCtrl}},
      {"utf-8 e acute", "\xc3\xa9", KeyEvent{130, 0, 0}},
      {"utf-8 double line", "\xe2\x95\x90", KeyEvent{205, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<KeyEvent> got = decode(c.bytes);
    // ASSERT ends the test when the count is wrong, so `got[0]` below is never read from an empty
    // vector.
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0], c.key) << c.name << ": got " << int(got[0].ch) << "/" << int(got[0].scan)
                             << "/" << int(got[0].flags);
  }
}

TEST(KeyDecoder, EscapeIsHeldUntilTheTimeout) {
  KeyDecoder d;
  std::vector<KeyEvent> out;
  d.feed("\x1b", out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(d.pending());
  d.timeout(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].ch, 27);
  EXPECT_FALSE(d.pending());

  // A sequence split across reads is still one key when no timeout intervenes.
  out.clear();
  // The split falls inside the number: "1" has to survive in the decoder until "7~" completes 17,
  // which is F6, scan code 64.
  d.feed("\x1b[1", out);
  d.feed("7~", out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], extended_key(64));
}

TEST(KeyDecoder, EscapeEscapeAndEscapeBeforeControl) {
  // The second and third ESC each release the one before as an Escape key, and the third then
  // opens the cursor-up sequence. Enter after ESC is no Alt+key, so both keys come out.
  std::vector<KeyEvent> got = decode("\x1b\x1b\x1b[A");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].ch, 27);
  EXPECT_EQ(got[1].ch, 27);
  EXPECT_EQ(got[2], extended_key(72, kExt));
  got = decode("\x1b\r");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].ch, 27);
  EXPECT_EQ(got[1].ch, 13);
}

TEST(KeyDecoder, UnknownSequencesGiveNothing) {
  // These fail at different points: '?' and '<' make the parser give up, 200 and 99 are in no
  // table, and ESC O 5 is unfinished, so the timeout drops it.
  for (std::string_view junk : {std::string_view("\x1b[?1;2c"), std::string_view("\x1b[200~"),
                                std::string_view("\x1b[I"), std::string_view("\x1b[99~"),
                                std::string_view("\x1b[<0;10;5M"), std::string_view("\x1b[[Z"),
                                std::string_view("\x1bO5"), std::string_view("\xff\xfe\x80")}) {
    EXPECT_TRUE(decode(junk).empty()) << testing::PrintToString(std::string(junk));
  }
  // An endless parameter run is cut off and the keys after it still arrive.
  std::string flood = "\x1b[" + std::string(10000, '1') + "~x";
  // The decoder stores 32 digits, and the next one moves it to `csi_ignore`, which eats everything
  // up to '~'. The 'x' then arrives as an ordinary key.
  KeyDecoder d;
  std::vector<KeyEvent> out;
  d.feed(flood, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].ch, 'x');
}

// Random input through the fuzz entry (key_decoder_fuzz.cc), which aborts on
// a broken invariant.
TEST(KeyDecoderFuzz, RandomInput) {
  // The fixed seed repeats the same inputs on each run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> pick(0, 9);
  // Evenly random bytes would hold ESC [ at a given place only once in 65536 tries. Drawing about
  // six bytes in ten from this set makes real sequences common.
  const std::string_view pieces = "\x1b[O;~0123456789ABCDPQRS";
  for (int round = 0; round < 3000; ++round) {
    // Lengths run from 1 to 96, enough to exceed `kMaxSequence`. The entry uses the first byte to
    // choose pauses, so a length of 1 feeds the decoder nothing.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(1 + round % 96));
    for (auto& b : data)
      b = static_cast<std::uint8_t>(
          pick(rng) < 6 ? pieces[static_cast<std::size_t>(byte(rng)) % pieces.size()] : byte(rng));
    fuzz_key_decoder(data.data(), data.size());
  }
}

// The corpus is handed the same entry function, so its inputs meet the same invariant checks as
// the random ones.
TEST(KeyDecoderFuzz, Corpus) { dos::testing::replay_fuzz_corpus("key_decoder", fuzz_key_decoder); }

}  // namespace
}  // namespace console
