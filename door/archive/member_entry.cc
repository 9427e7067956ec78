/*
 * Cuts the name field from a listing line: ZIP counts from the line's end, PAK and ICE from its
 * start.
 */
#include "door/archive/member_entry.h"

namespace door {

namespace {
constexpr std::size_t kEntryWidth = 12;

std::string_view after_last(std::string_view text, char c) {
  std::size_t at = text.rfind(c);
  return at == std::string_view::npos ? text : text.substr(at + 1);
}
}  // namespace

std::string zip_entry(std::string_view line) {
  std::string_view tail = line.size() > kEntryWidth ? line.substr(line.size() - kEntryWidth) : line;
  std::string entry(after_last(after_last(tail, ' '), '/'));
  entry.resize(kEntryWidth, ' ');
  return entry;
}

std::string pak_entry(std::string_view line) { return std::string(line.substr(0, kEntryWidth)); }

std::string ice_entry(std::string_view line) {
  std::string padded(line);
  // Keeps substr(2) in range for short lines: an empty line becomes 11 blanks and gives an entry
  // of 9.
  padded.append(11, ' ');
  return padded.substr(2, kEntryWidth);
}

}  // namespace door
