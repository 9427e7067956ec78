#include "tools/board_description.h"

#include "platform/console/cp437.h"
#include "platform/dos/ascii.h"
#include "shared/filespec_record.h"

namespace bbs {

namespace {

constexpr std::size_t kLineWidth = door::filespec::kDescription1.capacity();
// One width serves both lines, so the build stops if the two fields ever differ.
static_assert(door::filespec::kDescription2.capacity() == kLineWidth);

// Without the cast, bytes from 128 on would be negative where char is signed, and count as control
// bytes.
bool is_control(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

// Where the ANSI sequence that starts at text[at] (ESC [) ends: after its
// final byte (@ to ~), or at the end of the text.
std::size_t sequence_end(std::string_view text, std::size_t at) {
  // Starts past the "[", which itself lies between @ and ~ and would end the sequence at once.
  std::size_t i = at + 2;
  while (i < text.size() && !(text[i] >= '@' && text[i] <= '~')) ++i;
  return i < text.size() ? i + 1 : i;
}

}  // namespace

std::string clean_description(std::string_view text) {
  std::string out;
  bool blank = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      // One less than the end, since the loop's own ++i follows.
      i = sequence_end(text, i) - 1;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // A blank is only remembered here and written before the next kept character, so none
      // appears at either end.
      blank = !out.empty();
      continue;
    }
    if (is_control(c)) continue;
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

std::vector<std::string> fit_lines(std::string_view text, std::size_t width, std::size_t count) {
  std::vector<std::string> lines;
  if (width == 0) return lines;
  while (!text.empty() && lines.size() < count) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) break;
    std::size_t cut = text.size();
    if (text.size() > width) {
      // The last blank that leaves the line within the width; none: the
      // word is cut at the width.
      const std::size_t blank = text.substr(0, width + 1).rfind(' ');
      // Looking at width + 1 characters lets a word end exactly at the width: "one two" at width 3
      // has its blank at 3 and gives "one".
      cut = blank == std::string_view::npos || blank == 0 ? width : blank;
    }
    std::string line(text.substr(0, cut));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(std::move(line));
    text.remove_prefix(cut);
  }
  return lines;
}

std::pair<std::string, std::string> record_descriptions(std::string_view host_name,
                                                        std::string_view dos_name,
                                                        std::string_view description) {
  std::vector<std::string> lines;
  if (!dos::same_ignoring_case(host_name, dos_name)) {
    std::string shown;
    for (char c : console::utf8_to_cp437(host_name))
      if (!is_control(c)) shown.push_back(c);
    lines.push_back(shown.substr(0, kLineWidth));
  }
  // Two lines for the description, or one when the host name took the first.
  for (std::string& line : fit_lines(description, kLineWidth, 2 - lines.size()))
    lines.push_back(std::move(line));
  // Pads with empty lines, so both indexes below exist.
  lines.resize(2);
  return {lines[0], lines[1]};
}

}  // namespace bbs
