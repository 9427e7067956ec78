#include "platform/comm/charset_link.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <random>

#include "platform/comm/port.h"
#include "platform/console/cp437.h"

namespace comm {
namespace {

using Settings = std::map<std::string, std::string>;

// A port opened the way the door opens it, on one end of a socket pair,
// with the settings given; the test holds the caller's end.
struct SocketPort {
  int caller = -1, line = -1;
  Port port;
  // The lambda reads `line` through `this` when port_open() asks for DOS_COM1, by which time the
  // constructor body has filled it in. The object must therefore stay where it was built.
  explicit SocketPort(Settings settings)
      : port([this, settings](const std::string& name) -> std::optional<std::string> {
          if (name == "DOS_COM1") return "fd:" + std::to_string(line);
          auto it = settings.find(name);
          if (it == settings.end()) return std::nullopt;
          return it->second;
        }) {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    caller = fds[0];
    line = fds[1];
  }
  ~SocketPort() {
    // The port goes first, because it puts the descriptor's flags back. It does not own an fd:N
    // descriptor, so `line` is still ours to close.
    port.port_close();
    close(caller);
    close(line);
  }
  // What the caller receives within a second of quiet.
  std::string received() {
    std::string out;
    char buf[4096];
    // Ends when 200 ms pass with nothing to read, or at end of file.
    for (pollfd p{caller, POLLIN, 0}; poll(&p, 1, 200) > 0;) {
      const ssize_t n = read(caller, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  void type(std::string_view bytes) {
    ASSERT_EQ(write(caller, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  std::string read_codes() {
    std::string codes;
    // Waits up to 50 times 10 ms for the first byte, then drains without waiting; expecting
    // nothing costs the whole half second.
    for (int tries = 0; tries < 50 && port.port_data_waiting() == 0; ++tries) usleep(10000);
    while (port.port_data_waiting()) codes.push_back(static_cast<char>(port.port_read_char()));
    return codes;
  }
};

std::string every_byte() {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  return all;
}

TEST(Charset, Cp437IsTheDefaultAndPassesEveryByteAsItIs) {
  for (const char* setting : {"", "cp437", "CP437"}) {
    Settings settings;
    // The empty entry leaves the variable unset, which is what tests the default.
    if (*setting) settings["DOS_COM1_CHARSET"] = setting;
    SocketPort p(settings);
    ASSERT_TRUE(p.port.port_open(1, 0, 0, 0, 0)) << p.port.open_error();
    p.port.port_send(every_byte());
    EXPECT_EQ(p.received(), every_byte()) << setting;
    // The first two bytes would be one character in UTF-8; here all three must arrive unchanged.
    p.type("\xc3\xa9\x82");
    EXPECT_EQ(p.read_codes(), "\xc3\xa9\x82") << setting;
  }
}

TEST(Charset, Utf8TurnsTheDoorsCp437IntoTheConsolesCharacters) {
  SocketPort p(Settings{{"DOS_COM1_CHARSET", "utf8"}});
  ASSERT_TRUE(p.port.port_open(1, 0, 0, 0, 0)) << p.port.open_error();
  p.port.port_send(every_byte());
  // The controls a terminal acts on stay; every other code below 32, and
  // 127, is the picture the PC shows for it.
  const std::string controls = std::string("\0", 1) + "\a\b\n\r\x1b";
  std::string expected;
  for (int c = 0; c < 256; ++c) {
    if (c == '\f')
      expected += "\x1b[H\x1b[2J";
    else if (c >= 127 || (c < 32 && controls.find(static_cast<char>(c)) == std::string::npos))
      expected += console::cp437_to_utf8(static_cast<std::uint8_t>(c));
    else
      expected.push_back(static_cast<char>(c));
  }
  EXPECT_EQ(p.received(), expected);
  // The banner's pieces, as a person reads them.
  p.port.port_send("\f\x1b[1;33m\xdb\xb2\xb1\xb0 \xc9\xcd\xbb\r\n");
  EXPECT_EQ(p.received(), "\x1b[H\x1b[2J\x1b[1;33m█▓▒░ ╔═╗\r\n");
  // The end of every prompt, and the rub-out after it.
  p.port.port_send("]ain menu \xcd\xcd\xcd\x10 \x08 \x08\x01\x18\x19\x7f");
  EXPECT_EQ(p.received(), "]ain menu ═══► \x08 \x08☺↑↓⌂");
}

TEST(Charset, Utf8FromTheCallerBecomesCp437HoweverItIsSplit) {
  struct Row {
    std::string typed, codes;
  } rows[] = {
      {"Q\r", "Q\r"},
      {"é", "\x82"},           // two bytes
      {"█▓", "\xdb\xb2"},      // three bytes each
      {"日本", ""},            // no CP437 form: nothing
      {"a😀b", "ab"},           // four bytes, no form
      {"\x80\xbfx", "x"},      // stray continuation bytes
      {"\xc3x", "x"},          // a cut sequence
      {"\xc0\xafy", "y"},      // overlong '/'
      {"\xed\xa0\x80z", "z"},  // a surrogate
      {"\xff\xfe"
       "A",
       "A"},  // bytes UTF-8 never holds
  };
  for (const Row& row : rows) {
    // The cut runs from 0 to the full size, so either half may be empty and a character is split
    // at each inner byte. One decoder takes both halves, so it has to remember an unfinished
    // sequence between calls.
    for (std::size_t cut = 0; cut <= row.typed.size(); ++cut) {
      Utf8ToCp437 decoder;
      std::string codes;
      decoder.decode(std::string_view(row.typed).substr(0, cut), codes);
      decoder.decode(std::string_view(row.typed).substr(cut), codes);
      EXPECT_EQ(codes, row.codes) << row.typed << " cut at " << cut;
    }
  }
  // Through the real port too.
  SocketPort p(Settings{{"DOS_COM1_CHARSET", "UTF-8"}});
  ASSERT_TRUE(p.port.port_open(1, 0, 0, 0, 0)) << p.port.open_error();
  // A lead byte alone gives no code yet; the next write completes the character, which comes out
  // as 0x82.
  p.type("\xc3");
  EXPECT_EQ(p.read_codes(), "");
  p.type("\xa9!");
  EXPECT_EQ(p.read_codes(), "\x82!");
}

TEST(Charset, RandomBytesFromTheCallerGiveOnlyShowableCodes) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(437);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 32, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 256);
    Utf8ToCp437 decoder;
    std::string codes;
    decoder.decode(bytes, codes);
    EXPECT_LE(codes.size(), bytes.size());
    for (unsigned char c : codes) {
      // A code from 128 up comes only from a character the PC shows.
      if (c >= 128) {
        EXPECT_TRUE(console::unicode_to_cp437(console::cp437_to_unicode(c)));
      }
    }
  }
}

TEST(Charset, AnUnknownCharsetLeavesThePortUnusable) {
  SocketPort p(Settings{{"DOS_COM1_CHARSET", "latin1"}});
  // The charset is checked before a link is opened, so the refusal does not depend on the line.
  EXPECT_FALSE(p.port.port_open(1, 0, 0, 0, 0));
  EXPECT_NE(p.port.open_error().find("DOS_COM1_CHARSET"), std::string::npos) << p.port.open_error();
  EXPECT_FALSE(p.port.usable());
}

}  // namespace
}  // namespace comm
