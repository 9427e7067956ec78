/*
 * Turns an archiver's test output into rows of text with a pass flag. open() skips the banner and
 * reads one row ahead, next() hands out that row and then reads on, and both rely on read_row(),
 * which picks its rule by family. open() must run before next(), because nothing else skips the
 * banner.
 */
#include "door/test/test_rows.h"

#include <utility>

#include "platform/dos/file_lines.h"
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

}  // namespace

template <class Text>
std::optional<TestRow> TestRowReader<Text>::read_row() {
  switch (family_) {
    case ArchiveFamily::kZip:
      while (in_.read_line(first_))
        if (first_.rfind(kZipRowStart, 0) == 0)
          return TestRow{row_text(first_), first_.size() >= 25 && first_.substr(23, 2) == "OK"};
      return std::nullopt;
    case ArchiveFamily::kIce: {
      if (!in_.read_field(first_)) return std::nullopt;
      const bool whole = first_.size() >= kIceConditionWidth;
      // With "GPL-2        Tested " (20 characters) the name part is the first 12; 10 + 12 + 13
      // makes 35 characters, cut to 25 below.
      const std::string name = whole ? first_.substr(0, first_.size() - kIceConditionWidth) : "";
      std::string text = "Testing   " + name + std::string(13, ' ');
      if (text.size() > kIceTextWidth) text.resize(kIceTextWidth);
      return TestRow{text, whole && ends_with(first_, "Tested ")};
    }
    default: {
      if (!in_.read_field(first_)) return std::nullopt;
      const bool whole = in_.read_field(second_);
      return TestRow{row_text(first_), whole && ends_with(second_, "OK!")};
    }
  }
}

template <class Text>
bool TestRowReader<Text>::open(int data_start) {
  for (int i = test_skip(family_, data_start); i > 0; --i)
    if (!in_.read_line(first_)) return false;
  pending_ = read_row();
  // A ZIP output may have no rows and still be a table; for the other families the first row must
  // exist.
  return pending_ || family_ == ArchiveFamily::kZip;
}

template <class Text>
std::optional<TestRow> TestRowReader<Text>::next() {
  // exchange() empties pending_, so the row found by open() is delivered once and later calls read
  // on.
  if (pending_) return std::exchange(pending_, std::nullopt);
  return read_row();
}

template class TestRowReader<dos::TextReader>;
template class TestRowReader<dos::FileLines>;

int test_skip(ArchiveFamily family, int data_start) {
  if (family == ArchiveFamily::kPak || family == ArchiveFamily::kNone) return 1;
  // A data start of 8 skips 4 lines; 4 or less skips none, so the count is never negative.
  return data_start - 4 < 1 ? 0 : data_start - 4;
}

std::optional<std::vector<TestRow>> test_rows(ArchiveFamily family, std::string_view output,
                                              int data_start) {
  dos::TextReader in(output);
  TestRowReader reader(family, in);
  if (!reader.open(data_start)) return std::nullopt;
  std::vector<TestRow> rows;
  while (auto row = reader.next()) rows.push_back(std::move(*row));
  return rows;
}

}  // namespace door
