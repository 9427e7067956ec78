#pragma once
// Reading a DOS text file the way the era's BASIC did: whole lines, or
// comma-separated fields.

#include <string>
#include <string_view>

namespace dos {

// Reads over bytes it does not own; never reads past them.
class TextReader {
 public:
  explicit TextReader(std::string_view bytes) : bytes_(bytes) {}

  // True once every byte has been consumed.
  bool at_end() const { return pos_ >= bytes_.size(); }

  // A whole line, leading blanks kept. A line ends at a carriage return; a
  // line feed right after it belongs to that line end; a line feed alone is
  // part of the line. A final byte of 26 (DOS end-of-file mark) ends the
  // text. Returns false, leaving `line` empty, when nothing is left.
  bool read_line(std::string& line);

  // A field: leading blanks skipped, the text up to a comma or the line end
  // (the comma or line end is consumed), kept as it stands. Returns false
  // at the end.
  bool read_field(std::string& field);

  // The number at the start of the next field, read as the era's BASIC read
  // one (see basic_value); 0 when the field holds no number.
  bool read_number(double& value);

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// The number at the start of `text`: leading blanks, an optional sign,
// digits with an optional decimal point and an optional exponent (E or D).
// Whatever follows ends it; no digits at all give 0. "nan", "inf" and
// hexadecimal forms are no numbers.
double basic_value(std::string_view text);

}  // namespace dos
