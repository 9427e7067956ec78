/*
 * Checks how the text of the DOS_COM settings is turned into values. settings_of stands in for the
 * process's environment with a map, so a case gives exactly the variables it needs and nothing
 * outside the test changes the result. The first test feeds strings straight to parse_line_spec;
 * the second goes through read_com_settings and compares its defaults, accepted values and error
 * texts.
 */
#include "platform/comm/com_settings.h"

#include <gtest/gtest.h>

#include <map>

namespace comm {
namespace {

// The lambda holds its own copy of the map, so the Settings stays usable after `values` is gone.
Settings settings_of(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

TEST(ComSettings, WhatALineSettingNames) {
  struct Case {
    const char* spec;
    std::optional<LineSpec::Kind> kind;  // nothing: a bad descriptor
    int fd;
    const char* device;
  } cases[] = {
      {"fd:0", LineSpec::Kind::descriptor, 0, ""},
      {"fd:12", LineSpec::Kind::descriptor, 12, ""},
      {"telnet:7", LineSpec::Kind::telnet, 7, ""},
      {"/dev/ttyS1", LineSpec::Kind::device, -1, "/dev/ttyS1"},
      {"ttyUSB0", LineSpec::Kind::device, -1, "ttyUSB0"},
      {"fd:", std::nullopt, 0, ""},
      {"fd:12x", std::nullopt, 0, ""},
      {"telnet:-3", std::nullopt, 0, ""},
      {"fd: 4", std::nullopt, 0, ""},
  };
  for (const Case& c : cases) {
    const dos::Result<LineSpec> line = parse_line_spec(c.spec);
    // ASSERT, not EXPECT: the lines below dereference the result and c.kind, which is valid only
    // when both agree that the text was accepted.
    ASSERT_EQ(line.ok(), c.kind.has_value()) << c.spec;
    if (!line) {
      EXPECT_EQ(line.reason(), std::string("bad descriptor in ") + c.spec);
      continue;
    }
    EXPECT_EQ(line->kind, *c.kind) << c.spec;
    EXPECT_EQ(line->fd, c.fd) << c.spec;
    EXPECT_EQ(line->device, c.device) << c.spec;
  }
}

TEST(ComSettings, DefaultsAndTheSettingThatIsWrongNamed) {
  ComSettings com = read_com_settings(3, settings_of({}));
  EXPECT_EQ(com.name, "DOS_COM3");
  // The device number is one less than the port number: port 3 gives /dev/ttyS2.
  EXPECT_EQ(com.spec, "/dev/ttyS2");
  EXPECT_EQ(com.charset, Charset::cp437);
  EXPECT_EQ(com.window, WindowSize{});
  EXPECT_EQ(com.error, "");
  // An empty setting is the default too.
  EXPECT_EQ(read_com_settings(1, settings_of({{"DOS_COM1", ""}})).spec, "/dev/ttyS0");

  com = read_com_settings(2, settings_of({{"DOS_COM2", "telnet:5"},
                                          {"DOS_COM2_CHARSET", "utf8"},
                                          {"DOS_COM2_WINDOW", "132x50"}}));
  EXPECT_EQ(com.spec, "telnet:5");
  EXPECT_EQ(com.charset, Charset::utf8);
  EXPECT_EQ(com.window, (WindowSize{132, 50}));
  EXPECT_EQ(com.error, "");

  EXPECT_EQ(read_com_settings(1, settings_of({{"DOS_COM1_CHARSET", "latin1"}})).error,
            "DOS_COM1_CHARSET: latin1 is neither cp437 nor utf8");
  // One side of zero is enough to refuse the size, though 80 alone is in range.
  EXPECT_EQ(read_com_settings(4, settings_of({{"DOS_COM4_WINDOW", "80x0"}})).error,
            "DOS_COM4_WINDOW: 80x0 is no size such as 80x24");
  // Another port's settings are not this one's.
  EXPECT_EQ(read_com_settings(1, settings_of({{"DOS_COM2_WINDOW", "bad"}})).error, "");
}

}  // namespace
}  // namespace comm
