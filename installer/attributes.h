#pragma once
// The installer's screen attributes: the colour set on a colour text mode
// (video mode 3), the monochrome set on any other.

#include "platform/console/screen.h"

namespace installer {

struct Attributes {
  console::Attr main;     // main window inside, frame and header
  console::Attr prompt;   // prompt window inside, frame and header; headings and hints
  console::Attr title;    // the title line and blanking lines of the main window
  console::Attr field;    // input fields: prompt text, typed text, control characters
  console::Attr message;  // progress and result messages
  console::Attr error;    // error messages, the same in both sets
};

inline constexpr Attributes kColourAttributes{0x1F, 0x31, 0x1B, 0x4B, 0x1E, 0x0C};
inline constexpr Attributes kMonoAttributes{0x07, 0x70, 0x0F, 0x0F, 0x0F, 0x0C};

// The set for a video mode (console::kColourTextMode gives the colour set).
const Attributes& attributes_for(int video_mode);

}  // namespace installer
