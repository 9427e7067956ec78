/*
 * Reads a shared text file line by line or field by field through a buffer of unread bytes. Each
 * reading call first tops the buffer up, lets the line scanner find the end within what is
 * buffered, and goes on in a loop while the line runs past it. Overlong lines are cut at the bound
 * but consumed whole.
 */
#include "platform/dos/file_lines.h"

#include <algorithm>
#include <cstdint>

#include "platform/dos/line_scan.h"

namespace dos {

namespace {

constexpr std::size_t kPieceBytes = 16 * 1024;

}  // namespace

FileLines::FileLines(const Dos& dos, std::string_view dos_path, std::size_t max_line)
    : file_(dos, dos_path, OpenFile::Mode::read_shared), max_line_(max_line) {}

void FileLines::fill(std::size_t want) {
  // Consumed bytes are dropped only once 16 KiB of them have piled up, so short lines do not each
  // shift the buffer.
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
  fill(2);
  return no_line_left(std::string_view(buffer_).substr(pos_), ended_);
}

bool FileLines::read_by(LineRule rule, std::string& out) {
  out.clear();
  if (text_ended()) {
    pos_ = buffer_.size();
    return false;
  }
  for (;;) {
    fill(2);
    const std::string_view rest = std::string_view(buffer_).substr(pos_);
    const LineScan scan = scan_line(rest, ended_, rest.size(), rule);
    // Past the bound the line is read on and dropped.
    out.append(rest.substr(0, std::min(scan.length, max_line_ - std::min(max_line_, out.size()))));
    pos_ += scan.next;
    if (scan.ended) break;
  }
  // A lone end-of-file mark after the last line end is not a line of its own.
  if (text_ended()) pos_ = buffer_.size();
  return true;
}

bool FileLines::read_line(std::string& line) { return read_by({}, line); }

bool FileLines::read_field(std::string& field) {
  // Refilling at every step lets the skipping of leading blanks carry on across the end of a
  // piece.
  for (fill(2); left() > 0 && buffer_[pos_] == ' '; fill(2)) ++pos_;
  return read_by({.comma_ends = true}, field);
}

bool FileLines::ends_with(std::string_view end) const {
  const std::uint64_t length = file_.length();
  // Also keeps the unsigned subtraction below from wrapping around.
  if (length < end.size()) return false;
  std::string last(end.size(), '\0');
  return file_.read_at(length - end.size(), last.data(), last.size()) == last.size() && last == end;
}

}  // namespace dos
