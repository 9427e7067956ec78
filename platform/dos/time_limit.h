#pragma once
// The time limits on a peer that stops reading, as settings of the
// environment (docs/settings.md): how long the caller's line may take
// nothing of what is sent to it, and how long the sysop's terminal may.

#include <optional>
#include <string>
#include <string_view>

namespace dos {

// The caller's line: the door's port counts a peer that takes no byte for
// this long as a carrier loss, and the host tools drop a line that has not
// taken one of their messages within it.
inline constexpr const char* kLineTimeoutSetting = "DOS_LINE_TIMEOUT";
inline constexpr int kLineTimeoutMs = 30000;
// The sysop's terminal: one that takes nothing of the local screen for this
// long is given up for the rest of the call.
inline constexpr const char* kConsoleTimeoutSetting = "DOS_CONSOLE_TIMEOUT";
inline constexpr int kConsoleTimeoutMs = 5000;

// Seconds as a setting writes them ("30", "0.5"), over 0 and at most 3600,
// in milliseconds (at least 1); nothing for any other text.
std::optional<int> parse_time_limit(std::string_view seconds);

// A limit as people read it: "30 seconds", "1 second", "0.5 seconds".
std::string seconds_text(int ms);

// The limit the environment's setting `name` gives, `fallback_ms` when it is
// unset or empty. A value that is no time limit gives `fallback_ms` too, and
// a message saying so in `*warning` (left alone otherwise).
int time_limit_setting(const char* name, int fallback_ms, std::string* warning = nullptr);

}  // namespace dos
