// The caller's window size at the port: DOS_COM<n>_WINDOW as the host
// learned it, and what a telnet caller tells over the line (NAWS), also
// later, through the charset layer.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>

#include "platform/comm/port.h"

namespace comm {
namespace {

using Settings = std::map<std::string, std::string>;

// A port on one end of a socket pair, DOS_COM1 = `kind` and its descriptor;
// the test holds the caller's end.
struct Line {
  int caller = -1, door = -1;
  Port port;
  Line(const std::string& kind, Settings settings)
      : port([this, kind, settings](const std::string& name) -> std::optional<std::string> {
          if (name == "DOS_COM1") return kind + std::to_string(door);
          auto it = settings.find(name);
          if (it == settings.end()) return std::nullopt;
          return it->second;
        }) {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    caller = fds[0];
    door = fds[1];
  }
  ~Line() {
    port.port_close();
    close(caller);
    close(door);
  }
  // The caller sends `bytes`, then "k"; the door reads up to the "k".
  void tell(const std::string& bytes) {
    const std::string all = bytes + "k";
    ASSERT_EQ(write(caller, all.data(), all.size()), ssize_t(all.size()));
    for (int tries = 0; tries < 500; ++tries) {
      pollfd p{door, POLLIN, 0};
      poll(&p, 1, 10);
      if (port.port_data_waiting() && port.port_read_char() == 'k') return;
    }
    ADD_FAILURE() << "the door never read the caller's bytes";
  }
};

std::string naws(int cols, int rows) {
  const char sb[] = {'\xff',
                     '\xfa',
                     31,
                     static_cast<char>(cols >> 8),
                     static_cast<char>(cols),
                     static_cast<char>(rows >> 8),
                     static_cast<char>(rows),
                     '\xff',
                     '\xf0'};
  return std::string(sb, sizeof sb);
}

TEST(Window, TheHostsSettingUntilTheCallerTellsAnother) {
  struct Case {
    const char* kind;
    Settings settings;
    std::string told;  // what the caller sends
    WindowSize size;
  } cases[] = {
      {"telnet:", {}, "", {0, 0}},
      {"telnet:", {{"DOS_COM1_WINDOW", "80x24"}}, "", {80, 24}},
      {"telnet:", {{"DOS_COM1_WINDOW", "80x24"}}, naws(100, 30), {100, 30}},
      {"telnet:", {}, naws(80, 24) + naws(132, 50), {132, 50}},
      // Through the UTF-8 layer as well.
      {"telnet:",
       {{"DOS_COM1_WINDOW", "80x24"}, {"DOS_COM1_CHARSET", "utf8"}},
       naws(90, 25),
       {90, 25}},
      // A line that is no telnet line hears no size: its bytes are the caller's.
      {"fd:", {{"DOS_COM1_WINDOW", "120x40"}}, naws(90, 25), {120, 40}},
      {"fd:", {}, "", {0, 0}},
  };
  for (const Case& c : cases) {
    Line line(c.kind, c.settings);
    ASSERT_TRUE(line.port.port_open(1, 0, 0, 0, 0)) << line.port.open_error();
    line.tell(c.told);
    EXPECT_EQ(line.port.window(), c.size) << c.kind << " " << c.size.cols;
    line.port.port_close();
    EXPECT_EQ(line.port.window(), (WindowSize{0, 0}));
  }
}

TEST(Window, ASettingThatIsNoSizeLeavesThePortUnusable) {
  for (const char* bad : {"80", "80x", "x24", "0x24", "80x0", "80x24x", "-1x24", "10000x24",
                          "80 x 24", "eightyx24"}) {
    Line line("telnet:", {{"DOS_COM1_WINDOW", bad}});
    EXPECT_FALSE(line.port.port_open(1, 0, 0, 0, 0)) << bad;
    EXPECT_NE(line.port.open_error().find("DOS_COM1_WINDOW"), std::string::npos)
        << line.port.open_error();
    EXPECT_FALSE(line.port.usable());
  }
}

}  // namespace
}  // namespace comm
