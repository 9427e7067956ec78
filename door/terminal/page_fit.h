#pragma once
// How a paged screen fits the caller's window. A caller whose terminal told
// no size gets the pages as they always were (80 columns, the rows the
// screens were made for); one that told a size smaller than a page needs
// loses the blank line before the page prompt first, and only then lines of
// the page, so that the page's top row never scrolls off.

#include <cstddef>

#include "platform/comm/link.h"

namespace door {

inline constexpr int kDefaultColumns = 80;

// The caller's columns: what the terminal told, else 80.
int caller_columns(comm::WindowSize window);

// The rows a line of `length` characters takes on a screen `columns` wide:
// at least 1 (an empty line), one more for every `columns` characters past
// the first row's.
int rows_taken(std::size_t length, int columns);

// A page of `lines` rows followed by a blank line and the page prompt.
struct PageFit {
  int lines;                 // rows of the page before the prompt (at least 1)
  bool blank_before_prompt;  // more_prompt, or more_prompt_no_new_line
};
// How such a page fits `window_rows` (0: not told, the page as it is).
PageFit fit_page(int lines, int window_rows);

}  // namespace door
