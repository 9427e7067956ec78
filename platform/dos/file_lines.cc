/*
 * Reads a text file in 16 KB pieces and hands out lines or comma-separated fields. fill keeps
 * unread bytes in buffer_ from pos_ on, and the readers call it before they look ahead, so an end
 * mark or a CR LF pair split between two pieces is still recognized.
 */
#include "platform/dos/file_lines.h"

#include <cstdint>

namespace dos {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEof = 26;
constexpr std::size_t kPieceBytes = 16 * 1024;

}  // namespace

FileLines::FileLines(const Dos& dos, std::string_view dos_path, std::size_t max_line)
    : file_(dos, dos_path, OpenFile::Mode::read_shared), max_line_(max_line) {}

void FileLines::fill(std::size_t want) {
  // Erasing moves the remaining bytes, so it waits until a full piece has been consumed.
  if (pos_ >= kPieceBytes) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  char piece[kPieceBytes];
  while (!ended_ && left() < want) {
    const std::size_t got = file_.read(piece, sizeof piece);
    if (got == 0) {
      ended_ = true;
    } else {
      buffer_.append(piece, got);
    }
  }
}

bool FileLines::at_end() {
  fill(1);
  return left() == 0;
}

bool FileLines::text_ended() {
  // Two bytes are needed to tell a final byte 26 from one inside the text.
  fill(2);
  return left() == 0 || (left() == 1 && buffer_[pos_] == kEof);
}

bool FileLines::read_line(std::string& line) {
  line.clear();
  if (text_ended()) {
    pos_ = buffer_.size();
    return false;
  }
  for (;;) {
    fill(2);
    if (left() == 0) break;
    const char c = buffer_[pos_++];
    if (c == kCr) {
      // The LF is already buffered if there is one, because fill(2) ran before the CR was taken.
      if (left() > 0 && buffer_[pos_] == kLf) ++pos_;
      break;
    }
    if (c == kEof && left() == 0) break;
    if (line.size() < max_line_) line.push_back(c);
  }
  // A lone end-of-file mark after the last line end is not a line of its own.
  if (text_ended()) pos_ = buffer_.size();
  return true;
}

bool FileLines::read_field(std::string& field) {
  field.clear();
  for (fill(2); left() > 0 && buffer_[pos_] == ' '; fill(2)) ++pos_;
  if (text_ended()) {
    pos_ = buffer_.size();
    return false;
  }
  for (;;) {
    fill(2);
    if (left() == 0) break;
    const char c = buffer_[pos_];
    if (c == ',' || c == kCr || (c == kEof && left() == 1)) break;
    ++pos_;
    if (field.size() < max_line_) field.push_back(c);
  }
  // The stopping byte was left in place, so one separator is taken here: "a,,b" gives "a", an
  // empty field and "b".
  if (left() > 0 && buffer_[pos_] == ',') {
    ++pos_;
  } else if (left() > 0 && buffer_[pos_] == kCr) {
    ++pos_;
    fill(1);
    if (left() > 0 && buffer_[pos_] == kLf) ++pos_;
  }
  if (text_ended()) pos_ = buffer_.size();
  return true;
}

bool FileLines::ends_with(std::string_view end) const {
  const std::uint64_t length = file_.length();
  if (length < end.size()) return false;
  std::string last(end.size(), '\0');
  return file_.read_at(length - end.size(), last.data(), last.size()) == last.size() &&
         last == end;
}

}  // namespace dos
