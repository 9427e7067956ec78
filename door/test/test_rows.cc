#include "door/test/test_rows.h"

#include "platform/dos/text_reader.h"

namespace door {
namespace {

constexpr std::string_view kZipRowStart = "Testing:";
constexpr std::size_t kNameWidth = 21;  // "Testing: " or "Checking " and the name padded to 12
constexpr std::size_t kIceConditionWidth = 8;
constexpr std::size_t kIceTextWidth = 25;

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string row_text(std::string_view first) {
  return std::string(first.substr(0, kNameWidth)) + "   ";
}

void zip_rows(dos::TextReader& in, std::vector<TestRow>& rows) {
  std::string line;
  while (in.read_line(line)) {
    if (line.rfind(kZipRowStart, 0) != 0) continue;
    rows.push_back({row_text(line), line.size() >= 25 && line.substr(23, 2) == "OK"});
  }
}

void pak_rows(dos::TextReader& in, std::vector<TestRow>& rows) {
  std::string first, second;
  while (in.read_field(first)) {
    const bool whole = in.read_field(second);
    rows.push_back({row_text(first), whole && ends_with(second, "OK!")});
  }
}

void ice_rows(dos::TextReader& in, std::vector<TestRow>& rows) {
  std::string field;
  while (in.read_field(field)) {
    const bool whole = field.size() >= kIceConditionWidth;
    const std::string name = whole ? field.substr(0, field.size() - kIceConditionWidth) : "";
    std::string text = "Testing   " + name + std::string(13, ' ');
    if (text.size() > kIceTextWidth) text.resize(kIceTextWidth);
    rows.push_back({text, whole && ends_with(field, "Tested ")});
  }
}

}  // namespace

int test_skip(ArchiveFamily family, int data_start) {
  if (family == ArchiveFamily::kPak || family == ArchiveFamily::kNone) return 1;
  return data_start - 4 < 1 ? 0 : data_start - 4;
}

std::optional<std::vector<TestRow>> test_rows(ArchiveFamily family, std::string_view output,
                                              int data_start) {
  dos::TextReader in(output);
  std::string line;
  for (int i = test_skip(family, data_start); i > 0; --i)
    if (!in.read_line(line)) return std::nullopt;
  std::vector<TestRow> rows;
  switch (family) {
    case ArchiveFamily::kZip:
      zip_rows(in, rows);
      return rows;
    case ArchiveFamily::kIce:
      ice_rows(in, rows);
      break;
    default:
      pak_rows(in, rows);
      break;
  }
  if (rows.empty()) return std::nullopt;
  return rows;
}

}  // namespace door
