#include "shared/callinfo.h"

#include "platform/dos/dos.h"
#include "platform/dos/text_reader.h"

namespace door {

namespace {

std::string field_of(const std::string& line) {
  dos::TextReader reader(line);
  std::string field;
  reader.read_field(field);
  return field;
}

double number_of(const std::string& line) {
  dos::TextReader reader(line);
  double value = 0;
  reader.read_number(value);
  return value;
}

}  // namespace

shared::Decoded<CallInfoValues> decode_callinfo(std::string_view bytes) {
  dos::TextReader reader(bytes);
  shared::Decoded<CallInfoValues> result;
  CallInfoValues& v = result.value;
  std::string line;
  for (int n = 1; n <= callinfo::kLinesRead; ++n) {
    // A failed read means line n is missing, so n - 1 were read: a file of 20 lines stops at n =
    // 21 and reports 20.
    if (!reader.read_line(line)) {
      return shared::decode_failure<CallInfoValues>(
          std::string(callinfo::kFileName) + ": " + std::to_string(n - 1) + " lines, " +
              std::to_string(callinfo::kLinesRead) + " are needed",
          dos::kInputPastEnd);
    }
    switch (n) {
      case callinfo::kLineLocal:
        // Not cut at a comma, so "5,1" is no local call.
        v.line_local = line;
        break;
      case callinfo::kLineColour:
        v.colour = field_of(line);
        break;
      case callinfo::kLinePassword:
        v.password = field_of(line);
        break;
      case callinfo::kLineFilesUsed:
        v.files_used = number_of(line);
        break;
      case callinfo::kLineExpert:
        v.expert = field_of(line);
        break;
      case callinfo::kLineConnection:
        v.connection = field_of(line);
        break;
      default:
        break;
    }
  }
  return result;
}

}  // namespace door
