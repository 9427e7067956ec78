#pragma once
// A DOS text file read a line or a field at a time, as TextReader reads
// bytes in memory, without holding the file: a listing of a million lines costs a
// few pieces of memory, not its size.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos/line_scan.h"
#include "platform/dos/open_file.h"

namespace dos {

class FileLines {
 public:
  // Opens the file read-only (shared); DosError 53 when it is missing. A
  // line longer than `max_line` bytes keeps its first `max_line` bytes (the
  // rest up to its end is read and dropped).
  FileLines(const Dos& dos, std::string_view dos_path, std::size_t max_line = 64 * 1024);

  // As TextReader::read_line: a line ends at CR, an LF right after it
  // belongs to that end, a lone LF is part of the line, a final byte 26
  // ends the text. False, `line` empty, when nothing is left.
  bool read_line(std::string& line);
  // As TextReader::read_field: leading blanks skipped, the text up to a
  // comma or a CR (consumed, and an LF right after the CR), cut at
  // `max_line` bytes as a line is. False at the end.
  bool read_field(std::string& field);
  // True when the file as it stands now ends with `end` (a text cut off by
  // a full disk has no line end last); the reading does not move.
  bool ends_with(std::string_view end) const;
  // True once every byte has been consumed.
  bool at_end();

 private:
  // Reads on until `want` bytes are buffered past the position or the file
  // has ended; the bytes already consumed are let go now and then.
  void fill(std::size_t want);
  std::size_t left() const { return buffer_.size() - pos_; }
  // Nothing is left but at most a final end-of-file mark.
  bool text_ended();
  // A line or a field (by `rule`), cut at `max_line_` bytes.
  bool read_by(LineRule rule, std::string& out);

  OpenFile file_;
  std::size_t max_line_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool ended_ = false;
};

}  // namespace dos
