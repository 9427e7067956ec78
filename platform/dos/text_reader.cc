#include "platform/dos/text_reader.h"

#include <cctype>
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

// The number at the start of `text` as the era's BASIC read one: an optional
// sign, digits with an optional decimal point, and an optional exponent
// (E or D). Anything else ends the number; no number at all is 0. Words such
// as "nan" or "inf" and hexadecimal forms are no numbers.
double basic_value(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string digits;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) digits.push_back(text[i++]);
  bool any = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    digits.push_back(text[i++]);
    any = true;
  }
  if (i < text.size() && text[i] == '.') {
    digits.push_back(text[i++]);
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      digits.push_back(text[i++]);
      any = true;
    }
  }
  if (!any) return 0;
  if (i + 1 < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent.push_back(text[j++]);
    if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
        exponent.push_back(text[j++]);
      }
      digits += exponent;
    }
  }
  return std::strtod(digits.c_str(), nullptr);
}

bool TextReader::read_number(double& value) {
  std::string field;
  if (!read_field(field)) {
    value = 0;
    return false;
  }
  value = basic_value(field);
  return true;
}

}  // namespace dos
