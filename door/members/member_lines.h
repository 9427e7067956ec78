#pragma once
// The lines of an extracted text member, read a block at a time and handed
// out in pieces, so that a member of any size, or a line of any length, is
// shown with a bounded amount of it in memory. The lines are the DOS line
// rule's (platform/dos/line_scan.h), as the door reads every DOS text file,
// with its lone-LF option: a line feed alone ends a line too, so that a
// text written on Unix (LF) or on a Mac (CR) reads as lines and not as one
// masked block. A last byte of 26 (the DOS end of file mark) ends the text.

#include <array>
#include <string_view>

#include "platform/dos/input_file.h"

namespace door {

class MemberLines {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;

  explicit MemberLines(dos::InputFile file) : file_(std::move(file)) {}

  // True when no line is left (nothing at all, or a lone end-of-file mark).
  bool at_end();
  // The next piece of the current line, at most kBlock bytes, into `piece`
  // (valid until the next call). True when the line ends with this piece.
  // Read errors are the file's DosError.
  bool next_piece(std::string_view& piece);

 private:
  // Makes at least `n` bytes available unless the file ends first; false
  // when fewer are left.
  bool have(std::size_t n);
  // The bytes read and not yet handed out.
  std::string_view buffered() const {
    return std::string_view(buffer_.data() + start_, end_ - start_);
  }

  dos::InputFile file_;
  std::array<char, 2 * kBlock> buffer_{};
  std::size_t start_ = 0;  // the first byte not handed out
  std::size_t end_ = 0;    // one past the last byte read
  bool eof_ = false;
};

// The characters a member's line may show: the blank and the printable
// ASCII characters 33 to 125 but the double quote and the grave accent, and
// the CP437 codes 176 to 223 (shades, frames, blocks), 250 and 254.
bool readable(unsigned char c);
// `text` with every character that is not readable shown as ".".
void mask_unreadable(std::string_view text, std::string& out);

}  // namespace door
