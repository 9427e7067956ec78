#include "door/members/member_lines.h"

#include <algorithm>
#include <cstring>

namespace door {
namespace {

constexpr char kEndOfFileMark = 26;

struct ReadableTable {
  bool yes[256] = {};
  constexpr ReadableTable() {
    yes[' '] = true;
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

void MemberLines::drop_line_feed() {
  if (!line_feed_may_follow_) return;
  line_feed_may_follow_ = false;
  if (have(1) && buffer_[start_] == '\n') ++start_;
}

bool MemberLines::at_end() {
  drop_line_feed();
  if (!have(2)) {
    return start_ == end_ || (end_ - start_ == 1 && buffer_[start_] == kEndOfFileMark);
  }
  return false;
}

bool MemberLines::next_piece(std::string_view& piece) {
  drop_line_feed();
  have(kBlock + 1);
  std::size_t stop = end_;
  // A last byte of 26 is no part of the text.
  if (eof_ && stop > start_ && buffer_[stop - 1] == kEndOfFileMark) --stop;
  const std::size_t limit = std::min(stop, start_ + kBlock);
  const char* from = buffer_.data() + start_;
  const char* to = buffer_.data() + limit;
  const char* line_end = std::find_if(from, to, [](char c) { return c == '\r' || c == '\n'; });
  if (line_end != to) {
    const std::size_t at = static_cast<std::size_t>(line_end - buffer_.data());
    piece = std::string_view(from, at - start_);
    start_ = at + 1;
    // A line feed after a carriage return is dropped before the next read
    // (`piece` points into the buffer).
    line_feed_may_follow_ = *line_end == '\r';
    return true;
  }
  piece = std::string_view(from, limit - start_);
  start_ = limit;
  if (limit == stop && eof_) {  // the text ends without a line end
    start_ = end_;
    return true;
  }
  return false;
}

}  // namespace door
