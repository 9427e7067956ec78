#include "platform/dos/text_reader.h"

#include <cstdlib>

namespace dos {

namespace {
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEof = 26;
}  // namespace

bool TextReader::read_line(std::string& line) {
  line.clear();
  if (at_end() || (bytes_[pos_] == kEof && pos_ + 1 == bytes_.size())) {
    pos_ = bytes_.size();
    return false;
  }
  while (pos_ < bytes_.size()) {
    char c = bytes_[pos_++];
    if (c == kCr) {
      if (pos_ < bytes_.size() && bytes_[pos_] == kLf) ++pos_;
      break;
    }
    if (c == kEof && pos_ == bytes_.size()) break;
    line.push_back(c);
  }
  // A lone end-of-file mark after the last line end is not a line of its own.
  if (pos_ + 1 == bytes_.size() && bytes_[pos_] == kEof) pos_ = bytes_.size();
  return true;
}

bool TextReader::read_field(std::string& field) {
  field.clear();
  while (pos_ < bytes_.size() && bytes_[pos_] == ' ') ++pos_;
  if (at_end() || (bytes_[pos_] == kEof && pos_ + 1 == bytes_.size())) {
    pos_ = bytes_.size();
    return false;
  }
  while (pos_ < bytes_.size() && bytes_[pos_] != ',' && bytes_[pos_] != kCr) {
    if (bytes_[pos_] == kEof && pos_ + 1 == bytes_.size()) break;
    field.push_back(bytes_[pos_++]);
  }
  if (pos_ < bytes_.size()) {
    if (bytes_[pos_] == ',') {
      ++pos_;
    } else if (bytes_[pos_] == kCr) {
      ++pos_;
      if (pos_ < bytes_.size() && bytes_[pos_] == kLf) ++pos_;
    }
  }
  if (pos_ + 1 == bytes_.size() && bytes_[pos_] == kEof) pos_ = bytes_.size();
  return true;
}

bool TextReader::read_number(double& value) {
  std::string field;
  if (!read_field(field)) {
    value = 0;
    return false;
  }
  char* end = nullptr;
  value = std::strtod(field.c_str(), &end);
  if (end == field.c_str()) value = 0;
  return true;
}

}  // namespace dos
