#pragma once
// The settings of one serial port, read in one place for the port and for
// whoever must know which line is the caller's: DOS_COM<n> (what the line
// is), DOS_COM<n>_CHARSET (the caller's character set) and
// DOS_COM<n>_WINDOW (the caller's screen as the host learned it). Their
// values are described in port.h and docs/settings.md; DOS_LINE_TIMEOUT is
// read by dos/time_limit.h.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/comm/charset_link.h"
#include "platform/comm/link.h"
#include "platform/dos/result.h"

namespace comm {

// Looks a setting up by name (DOS_COM1 ...); `environment` reads the
// process's environment.
using Settings = std::function<std::optional<std::string>(const std::string& name)>;
std::optional<std::string> environment(const std::string& name);

// What a DOS_COM<n> value names.
struct LineSpec {
  enum class Kind { device, descriptor, telnet };
  Kind kind = Kind::device;
  std::string device;  // a tty device's path (device)
  int fd = -1;         // a descriptor the host left open (descriptor, telnet)
};

// `spec` read as fd:<N>, telnet:<N> or a device path; why not for fd: or
// telnet: without a descriptor number.
dos::Result<LineSpec> parse_line_spec(std::string_view spec);

// "80x24" -> 80 x 24; nothing unless both are 1 to 9999.
std::optional<WindowSize> parse_window(std::string_view text);

struct ComSettings {
  std::string name;  // DOS_COM<n>
  std::string spec;  // its value, or /dev/ttyS<n-1> when unset or empty
  Charset charset = Charset::cp437;
  WindowSize window;  // 0 x 0: not set
  std::string error;  // a character set or window setting that is wrong, named
};

// COM`port`'s settings (port 1 to 4). A wrong DOS_COM<n>_CHARSET or
// DOS_COM<n>_WINDOW is told in `error`, the setting's name first; the line
// itself is read by parse_line_spec(spec).
ComSettings read_com_settings(int port, const Settings& settings);

}  // namespace comm
