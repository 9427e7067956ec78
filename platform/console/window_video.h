#pragma once
// Which video mode a DOS program would find on the sysop's terminal: mode 3
// (80 x 25 colour text) when the terminal can show colour, mode 7 (80 x 25
// monochrome) otherwise. Programs choose their colour or monochrome
// attribute set from it.

#include <functional>
#include <string>

namespace console {

inline constexpr int kColourTextMode = 3;
inline constexpr int kMonoTextMode = 7;

// Looks up an environment setting; returns nullptr when it is not set.
using EnvLookup = std::function<const char*(const char*)>;

// The decision, first rule that applies:
//   NO_COLOR set and not empty         -> monochrome (the user asked for it)
//   TERM unset, empty or "dumb"        -> monochrome
//   TERM ending in "-m" or "-mono", or containing "-mono" -> monochrome
//   COLORTERM set and not empty        -> colour
//   TERM containing "color", "256" or "ansi" -> colour
//   TERM's family (the name before the first '-') one of the colour
//   families in the table (xterm, screen, tmux, linux, rxvt, ...) -> colour
//   anything else (vt100, vt220, unknown names) -> monochrome
int video_mode(const EnvLookup& env);

// The same, from the process's environment.
int video_mode_from_environment();

}  // namespace console
