/*
 * Chooses between colour and monochrome text mode from environment settings reached through a
 * lookup function, so the decision itself does not depend on the real environment. The rules run
 * in order and the first match returns, which lets the monochrome settings win over the signs of
 * colour.
 */
#include "platform/console/window_video.h"

#include <array>
#include <cstdlib>
#include <string_view>

namespace console {
namespace {

// Terminal families whose terminfo entries all show colour.
constexpr std::array<std::string_view, 19> kColourTerminals = {
    "xterm",   "screen", "tmux",   "linux",     "rxvt",  "urxvt", "konsole",
    "gnome",   "putty",  "cygwin", "alacritty", "kitty", "foot",  "st",
    "wezterm", "iterm",  "iterm2", "eterm",     "cons25"};

bool set(const char* value) { return value != nullptr && *value != '\0'; }

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

int video_mode(const EnvLookup& env) {
  if (set(env("NO_COLOR"))) return kMonoTextMode;
  const char* term_value = env("TERM");
  if (!set(term_value)) return kMonoTextMode;
  std::string_view term = term_value;
  if (term == "dumb") return kMonoTextMode;
  // "-m" counts only at the very end, as it could also begin a longer suffix.
  if (ends_with(term, "-m") || term.find("-mono") != std::string_view::npos) return kMonoTextMode;
  if (set(env("COLORTERM"))) return kColourTextMode;
  for (std::string_view mark : {"color", "256", "ansi"})
    if (term.find(mark) != std::string_view::npos) return kColourTextMode;
  // Without a '-', find gives npos and substr keeps the whole name. The comparison is exact, so
  // "xterm-kitty" matches as "xterm" but "xterms" would not.
  std::string_view family = term.substr(0, term.find('-'));
  for (std::string_view known : kColourTerminals)
    if (family == known) return kColourTextMode;
  return kMonoTextMode;
}

int video_mode_from_environment() {
  return video_mode([](const char* name) { return std::getenv(name); });
}

}  // namespace console
