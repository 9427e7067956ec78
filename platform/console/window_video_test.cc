/*
 * Checks the choice of video mode against a table of small made-up environments. Each one is a map
 * handed to video_mode through a lookup function, so the result does not depend on the terminal
 * the tests run in. Several cases set two variables to pin down which rule wins.
 */
#include "platform/console/window_video.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace console {
namespace {

TEST(VideoMode, FollowsWhetherTheTerminalShowsColour) {
  struct Case {
    std::map<std::string, std::string> env;
    int mode;
  } cases[] = {
      {{{"TERM", "xterm-256color"}}, kColourTextMode},
      {{{"TERM", "screen"}}, kColourTextMode},
      {{{"TERM", "tmux-256color"}}, kColourTextMode},
      {{{"TERM", "linux"}}, kColourTextMode},
      {{{"TERM", "ansi"}}, kColourTextMode},
      {{{"TERM", "vt100"}}, kMonoTextMode},
      {{{"TERM", "vt100"}, {"COLORTERM", "truecolor"}}, kColourTextMode},
      {{{"TERM", "xterm-mono"}}, kMonoTextMode},
      {{{"TERM", "xterm-mono"}, {"COLORTERM", "truecolor"}}, kMonoTextMode},
      {{{"TERM", "vt220-m"}}, kMonoTextMode},
      {{{"TERM", "dumb"}, {"COLORTERM", "truecolor"}}, kMonoTextMode},
      {{}, kMonoTextMode},
      {{{"TERM", ""}}, kMonoTextMode},
      {{{"TERM", "xterm"}, {"NO_COLOR", "1"}}, kMonoTextMode},
      {{{"TERM", "xterm"}, {"NO_COLOR", ""}}, kColourTextMode},
      {{{"TERM", "somethingnew"}}, kMonoTextMode},
  };
  for (const Case& c : cases) {
    int mode = video_mode([&](const char* name) -> const char* {
      auto it = c.env.find(name);
      // A missing name must give nullptr while an empty value gives "", as the cases tell these
      // apart. The pointer stays valid because the map outlives the call.
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    std::string where;
    for (const auto& [k, v] : c.env) where += k + "=" + v + " ";
    EXPECT_EQ(mode, c.mode) << where;
  }
}

}  // namespace
}  // namespace console
