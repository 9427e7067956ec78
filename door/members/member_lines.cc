#include "door/members/member_lines.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/line_scan.h"

namespace door {
namespace {

struct ReadableTable {
  bool yes[256] = {};
  constexpr ReadableTable() {
    yes[' '] = true;
    // Entries not set stay false, so control codes, '~' and the two excluded quote marks are
    // masked.
    for (int c = 33; c <= 125; ++c) yes[c] = c != '"' && c != '`';
    for (int c = 176; c <= 223; ++c) yes[c] = true;
    yes[250] = true;
    yes[254] = true;
  }
};
constexpr ReadableTable kReadable;

}  // namespace

bool readable(unsigned char c) { return kReadable.yes[c]; }

void mask_unreadable(std::string_view text, std::string& out) {
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    out[i] = readable(static_cast<unsigned char>(text[i])) ? text[i] : '.';
}

// Returns false only when the file ends before n bytes are there; n must fit in the buffer.
bool MemberLines::have(std::size_t n) {
  while (end_ - start_ < n && !eof_) {
    if (start_ > 0) {  // keep what is left at the front
      std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
      end_ -= start_;
      start_ = 0;
    }
    const std::size_t got = file_.read(buffer_.data() + end_, buffer_.size() - end_);
    if (got == 0) eof_ = true;
    end_ += got;
  }
  return end_ - start_ >= n;
}

bool MemberLines::at_end() {
  have(2);
  return dos::no_line_left(buffered(), eof_);
}

bool MemberLines::next_piece(std::string_view& piece) {
  // With a byte past the piece's bound in hand (or the whole rest), a CR
  // at the bound sees its LF.
  have(kBlock + 1);
  const dos::LineScan scan =
      dos::scan_line(buffered(), eof_, kBlock, {.lone_line_feed_ends = true});
  piece = buffered().substr(0, scan.length);
  start_ += scan.next;
  return scan.ended;
}

}  // namespace door
