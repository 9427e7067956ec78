#include "door/archive/verbose_listing.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "door/archive/commands.h"
#include "door/archive/member_entry.h"
#include "door/terminal/page_fit.h"
#include "door/terminal/terminal.h"
#include "platform/dos/file_lines.h"

namespace door {
namespace {

// A column segment: characters `from` to `to` of the line, counting from 1.
struct Segment {
  int from;
  int to;
  Colour colour;
};

constexpr Segment kZipSegments[] = {
    {1, 9, Colour::yellow},    {10, 17, Colour::red},   {18, 23, Colour::green},
    {24, 30, Colour::magenta}, {31, 46, Colour::green}, {47, 55, Colour::blue},
    {56, 61, Colour::green},
};
constexpr Segment kIceSegments[] = {
    {1, 14, Colour::yellow},   {15, 24, Colour::red},    {25, 34, Colour::green},
    {35, 41, Colour::magenta}, {42, 60, Colour::yellow}, {61, 79, Colour::magenta},
};
constexpr Segment kPakSegments[] = {
    {1, 14, Colour::cyan},   {15, 23, Colour::yellow}, {24, 32, Colour::red},
    {33, 49, Colour::green}, {50, 68, Colour::yellow}, {69, 76, Colour::magenta},
};

struct FamilyColumns {
  ArchiveFamily family;
  std::span<const Segment> segments;
  bool name_column;  // the member's file name follows in cyan
};

constexpr FamilyColumns kColumns[] = {
    {ArchiveFamily::kZip, kZipSegments, true},
    {ArchiveFamily::kIce, kIceSegments, false},
    {ArchiveFamily::kPak, kPakSegments, false},
};

const FamilyColumns& columns_of(ArchiveFamily family) {
  for (const FamilyColumns& c : kColumns)
    if (c.family == family) return c;
  // The index relies on the row order of kColumns: the PAK row has to stay third. kNone ends up
  // here too.
  return kColumns[2];  // anything else is PAK, as for every operation
}

std::string segment_text(std::string_view line, const Segment& s) {
  // Columns count from 1 and offsets from 0, so segment 10 to 17 starts at offset 9 and takes 8
  // characters. substr throws when its start is past the end, hence the early return; a length
  // that runs past the end is just cut.
  const std::size_t from = static_cast<std::size_t>(s.from - 1);
  if (from >= line.size()) return {};
  return std::string(line.substr(from, static_cast<std::size_t>(s.to - s.from + 1)));
}

void show_heading(Terminal& t, const std::string& titles, const std::string& rule) {
  t.print(Colour::blue, titles, LineEnd::yes);
  t.print(Colour::yellow, rule, LineEnd::yes);
}

// Each data line adds one, so 20 lines take the counter from 3 to kPageFull.
constexpr int kFirstDataRow = 3;  // the page line counter under the heading pair
constexpr int kPageFull = 23;     // 20 data lines a page

}  // namespace

Pieces listing_line_pieces(ArchiveFamily family, std::string_view line) {
  const FamilyColumns& columns = columns_of(family);
  Pieces out;
  for (const Segment& s : columns.segments) out.push_back({s.colour, segment_text(line, s)});
  if (columns.name_column) out.push_back({Colour::cyan, zip_entry(line)});
  out.back().end = LineEnd::yes;
  return out;
}

namespace {

// The listing's lines, or none when there is no listing file.
struct EmptyOr {
  std::optional<dos::FileLines>& lines;
  bool read_line(std::string& line) {
    line.clear();
    return lines && lines->read_line(line);
  }
  bool at_end() { return !lines || lines->at_end(); }
};

}  // namespace

int listing_skip(ArchiveFamily family, int data_start) {
  if (family == ArchiveFamily::kPak || family == ArchiveFamily::kNone) return 1;
  // With data_start 8, seven lines come first and two of them are the heading pair, which leaves 5
  // to skip.
  return data_start - 3 < 1 ? 0 : data_start - 3;
}

void display_files(Call& call) {
  Terminal& t = call.term;
  const ArchiveFamily family = operation_family(call.record.archive_name);
  call.log.line("      Display verbose listing");
  const std::string listing_file(kListingFile);
  // Read a line at a time: a listing of any length costs a line's memory.
  std::optional<dos::FileLines> listing;
  if (call.dos.exists(listing_file)) listing.emplace(call.dos, listing_file);
  t.show_text(kFormFeed);

  EmptyOr in{listing};
  std::string titles, rule, line;
  bool whole = true;
  for (int i = listing_skip(family, call.members.data_start); i > 0 && whole; --i)
    whole = in.read_line(line);
  whole = whole && in.read_line(titles) && in.read_line(rule) && !in.at_end();
  if (!whole) {
    t.print(Colour::red, " The listing of " + call.record.archive_name + " cannot be shown",
            LineEnd::yes);
    t.press_return();
    return;
  }

  show_heading(t, titles, rule);
  // The heading pair and the data lines of a page, fitted to the caller's
  // screen when the terminal told a smaller one.
  const PageFit fit = fit_page(2 + kPageFull - kFirstDataRow, t.caller_window().rows);
  const int page_full = kFirstDataRow + std::max(fit.lines - 2, 1);
  int row = kFirstDataRow;
  for (;;) {
    in.read_line(line);
    if (in.at_end()) break;
    t.print_pieces(listing_line_pieces(family, line));
    if (++row < page_full) continue;
    const Key answer = fit.blank_before_prompt ? t.more_prompt() : t.more_prompt_no_new_line();
    t.erase_field();
    if (answer == "N") return;
    row = kFirstDataRow;
    show_heading(t, titles, rule);
  }
  t.print(Colour::white, line, LineEnd::yes);
  t.press_return();
}

}  // namespace door
