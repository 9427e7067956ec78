#pragma once
// The DOS line rule, in one place for every reader of text: a line ends at
// a carriage return, and a line feed right after it belongs to that line
// end; a last byte of 26 (the DOS end-of-file mark) ends the text, and a
// lone one after the last line end is no line of its own. Readers that
// hold the text in memory, read it a piece at a time, or hand a line out
// in pieces all scan with it.

#include <cstddef>
#include <string_view>

namespace dos {

struct LineRule {
  // A line feed alone ends a line too (and so a lone CR, as always): a text
  // written on Unix or on a Mac reads as lines.
  bool lone_line_feed_ends = false;
  // A comma ends the text too, and is consumed (the era's BASIC fields).
  bool comma_ends = false;
};

// What a scan found at the front of the bytes it was given.
struct LineScan {
  std::size_t length = 0;  // bytes of the line's text at the front
  std::size_t next = 0;    // where reading goes on: past the text and the line end found
  bool ended = false;      // the line ended there; else it goes on after `next`
};

// Scans `bytes`, which start at the reading position, for the end of the
// current line, taking at most `most` bytes of its text. `text_ends`: no
// byte follows `bytes`. While more may follow, the last byte given is left
// for the next scan (it may be the CR of a CR LF or the final mark), so
// give at least two bytes then; a scan always moves on by at least one byte
// when given that, or ends the line.
LineScan scan_line(std::string_view bytes, bool text_ends, std::size_t most, LineRule rule = {});

// True when no line is left in `bytes` (nothing, or a lone final end-of-file
// mark). While more may follow, give at least two bytes: then it is false.
bool no_line_left(std::string_view bytes, bool text_ends);

}  // namespace dos
