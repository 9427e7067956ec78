/*
 * Gathers one serial port's settings as text and turns them into a ComSettings. read_com_settings
 * asks a lookup function for each name, such as environment, puts a default in place of an empty
 * answer, and stops at the first bad value with a message in `error`. The line's spec is only
 * copied there: parse_line_spec takes it apart separately and reports a bad descriptor through its
 * own Failure.
 */
#include "platform/comm/com_settings.h"

#include <charconv>
#include <cstdlib>

namespace comm {

namespace {

// "fd:12" -> 12, -1 for a prefix without a number after it; nothing when
// `spec` does not start with `prefix`.
std::optional<int> descriptor_after(std::string_view spec, std::string_view prefix) {
  if (spec.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view digits = spec.substr(prefix.size());
  int fd = -1;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
  // The end check refuses trailing text: "fd:12x" gives -1, as does a number too big for int.
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return -1;
  return fd;
}

std::string setting(const Settings& settings, const std::string& name) {
  // An unset name and one set to nothing both give "", so callers treat them alike.
  return settings ? settings(name).value_or("") : "";
}

}  // namespace

std::optional<std::string> environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

dos::Result<LineSpec> parse_line_spec(std::string_view spec) {
  const std::pair<std::string_view, LineSpec::Kind> kinds[] = {{"fd:", LineSpec::Kind::descriptor},
                                                               {"telnet:", LineSpec::Kind::telnet}};
  for (const auto& [prefix, kind] : kinds) {
    const std::optional<int> fd = descriptor_after(spec, prefix);
    // Only a missing prefix moves on; -1 means the prefix matched, so "fd:x" fails here instead of
    // becoming a device path.
    if (!fd) continue;
    if (*fd < 0) return dos::Failure{"bad descriptor in " + std::string(spec)};
    return LineSpec{kind, "", *fd};
  }
  return LineSpec{LineSpec::Kind::device, std::string(spec), -1};
}

std::optional<WindowSize> parse_window(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view digits) -> int {
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    const bool whole = ec == std::errc() && end == digits.data() + digits.size();
    // Zero stands for a refusal, so each side runs from 1 to 9999; "80x24x1" fails because "24x1"
    // is not all digits.
    return whole && digits.size() <= 4 && n > 0 ? n : 0;
  };
  const WindowSize size{number(text.substr(0, x)), number(text.substr(x + 1))};
  if (size.cols == 0 || size.rows == 0) return std::nullopt;
  return size;
}

ComSettings read_com_settings(int port, const Settings& settings) {
  ComSettings com;
  com.name = "DOS_COM" + std::to_string(port);
  com.spec = setting(settings, com.name);
  // Ports count from 1 and the devices from 0: port 1 is /dev/ttyS0.
  if (com.spec.empty()) com.spec = "/dev/ttyS" + std::to_string(port - 1);
  const std::string charset_name = com.name + "_CHARSET";
  const std::string charset_text = setting(settings, charset_name);
  const auto charset = charset_text.empty() ? Charset::cp437 : parse_charset(charset_text);
  if (!charset) {
    com.error = charset_name + ": " + charset_text + " is neither cp437 nor utf8";
    return com;
  }
  com.charset = *charset;
  const std::string window_name = com.name + "_WINDOW";
  const std::string window_text = setting(settings, window_name);
  // parse_window would refuse an empty text, so an unset window skips it.
  const auto window = window_text.empty() ? WindowSize{} : parse_window(window_text);
  if (!window) {
    com.error = window_name + ": " + window_text + " is no size such as 80x24";
    return com;
  }
  com.window = *window;
  return com;
}

}  // namespace comm
