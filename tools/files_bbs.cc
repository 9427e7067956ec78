/*
 * Reads the text of a FILES.BBS in one pass into entries in the file's order, which the lookup
 * then searches from the top, so the first of two entries for a file wins. A line's first
 * character decides whether it starts an entry or goes on with the last one.
 */
#include "tools/files_bbs.h"

#include "platform/dos/ascii.h"

namespace bbs {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view without_blanks_before(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

// A continuation line's text: the blanks, a "|" and the blanks after it
// left out.
std::string_view continued(std::string_view line) {
  line = without_blanks_before(line);
  if (!line.empty() && line.front() == '|') line = without_blanks_before(line.substr(1));
  return line;
}

FilesBbsEntry entry_of(std::string_view line) {
  FilesBbsEntry entry;
  std::size_t end = 0;
  // The line must not be empty, which parse_files_bbs sees to. A quote that is never closed counts
  // as part of the name, which then ends at the first blank.
  if (line.front() == '"' && line.find('"', 1) != std::string_view::npos) {
    end = line.find('"', 1);
    entry.name = std::string(line.substr(1, end - 1));
    ++end;
  } else {
    while (end < line.size() && !is_blank(line[end])) ++end;
    entry.name = std::string(line.substr(0, end));
  }
  entry.description = std::string(continued(line.substr(end)));
  return entry;
}

}  // namespace

std::vector<FilesBbsEntry> parse_files_bbs(std::string_view text) {
  // Without a Ctrl-Z, find gives npos and the whole text is kept.
  text = text.substr(0, text.find('\x1a'));
  std::vector<FilesBbsEntry> entries;
  bool open = false;  // the last entry takes continuation lines
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Moved on before the line is looked at, so that the `continue` below cannot repeat it.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) {
      open = false;
    } else if (is_blank(line.front()) || line.front() == '|') {
      const std::string_view more = continued(line);
      // `open` also guards back(): it is true only after an entry was added. A line of blanks
      // alone adds nothing, but unlike an empty line it leaves the entry open.
      if (!open || more.empty()) continue;
      std::string& description = entries.back().description;
      if (!description.empty()) description += ' ';
      description += more;
    } else {
      entries.push_back(entry_of(line));
      open = true;
    }
  }
  return entries;
}

std::optional<std::string> files_bbs_description(const std::vector<FilesBbsEntry>& entries,
                                                 std::string_view host_name,
                                                 std::string_view dos_name) {
  for (const FilesBbsEntry& e : entries) {
    if (dos::same_ignoring_case(e.name, host_name) || dos::same_ignoring_case(e.name, dos_name))
      return e.description;
  }
  return std::nullopt;
}

}  // namespace bbs
