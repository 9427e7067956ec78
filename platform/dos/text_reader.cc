#include "platform/dos/text_reader.h"

#include <cctype>
#include <cstdlib>

#include "platform/dos/line_scan.h"

namespace dos {

namespace {

// One line or field at `pos` by `rule`, into `out`; then past a lone final
// end-of-file mark, which is no line of its own.
bool read_by(std::string_view bytes, std::size_t& pos, LineRule rule, std::string& out) {
  out.clear();
  if (no_line_left(bytes.substr(pos), true)) {
    pos = bytes.size();
    return false;
  }
  const LineScan scan = scan_line(bytes.substr(pos), true, bytes.size(), rule);
  out.assign(bytes.substr(pos, scan.length));
  pos += scan.next;
  if (no_line_left(bytes.substr(pos), true)) pos = bytes.size();
  return true;
}

}  // namespace

bool TextReader::read_line(std::string& line) { return read_by(bytes_, pos_, {}, line); }

bool TextReader::read_field(std::string& field) {
  while (pos_ < bytes_.size() && bytes_[pos_] == ' ') ++pos_;
  return read_by(bytes_, pos_, {.comma_ends = true}, field);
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
  if (i + 1 < text.size() &&
      (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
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
