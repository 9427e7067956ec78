#include "platform/dos/line_scan.h"

#include <algorithm>

namespace dos {

namespace {
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEof = 26;
}  // namespace

LineScan scan_line(std::string_view bytes, bool text_ends, std::size_t most, LineRule rule) {
  // The bytes this scan may decide on: a final mark is no text, and while
  // more may follow, the last byte waits for the one after it.
  std::size_t decided = bytes.size();
  if (text_ends && decided > 0 && bytes[decided - 1] == kEof) --decided;
  if (!text_ends && decided > 0) --decided;
  const std::size_t limit = std::min(decided, most);
  for (std::size_t i = 0; i < limit; ++i) {
    const char c = bytes[i];
    if (c == kCr) {
      const bool line_feed = i + 1 < bytes.size() && bytes[i + 1] == kLf;
      return {i, i + 1 + (line_feed ? 1 : 0), true};
    }
    if ((c == kLf && rule.lone_line_feed_ends) || (c == ',' && rule.comma_ends)) {
      return {i, i + 1, true};
    }
  }
  if (text_ends && limit == decided) return {limit, bytes.size(), true};
  return {limit, limit, false};
}

bool no_line_left(std::string_view bytes, bool text_ends) {
  return text_ends && (bytes.empty() || (bytes.size() == 1 && bytes[0] == kEof));
}

}  // namespace dos
