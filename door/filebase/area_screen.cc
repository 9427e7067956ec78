/*
 * Draws the FILE AREAS screen, waits for one of the caller's area letters, then shows that area's
 * text and its records page by page, and starts over until Enter. The drawing, the text and the
 * listing run as separate guarded steps, while the wait for the letter lies between them. The
 * number of text lines shown is handed from the text step to the listing step, where it decides
 * how early the first pause comes. The area names and the allowed letters both come from the call
 * record.
 */
#include "door/filebase/area_screen.h"

#include <optional>

#include "door/filebase/area_listing.h"
#include "door/filebase/choose_archive.h"
#include "door/terminal/terminal.h"
#include "platform/dos/text_reader.h"

namespace door {
namespace {

// The area list's inner steps, after menu V's.
constexpr int kAreasStep = 117;
constexpr int kAreaTextStep = 118;
constexpr int kListingStep = 119;

// The most of an area text the door reads; the host's texts are a screen
// or two.
constexpr std::size_t kAreaTextLimit = 64 * 1024;

// Cuts as well as pads: at width 34 "Games" gets 29 blanks, and a longer name loses its end, so
// the second column stays in place.
std::string fitted(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// 'A' is index 0. A letter past the last name gives an empty text, and so does a character below
// 'A', whose negative index turns into a huge unsigned one and fails the same test.
std::string area_name(const CallRecord& r, char letter) {
  const auto index = static_cast<std::size_t>(letter - 'A');
  return index < r.area_names.size() ? r.area_names[index] : std::string();
}

bool allowed(const CallRecord& r, char letter) {
  return r.allowed_areas.find(letter) != std::string::npos;
}

// The area's text file, each line in cyan with the characters it may not
// show as blanks; the number of lines shown. A missing file shows nothing;
// one that cannot be read whole shows what was read.
int show_area_text(Call& call, char letter) {
  Terminal& t = call.term;
  // Sent before the read, so that the listing starts on a fresh screen even when the area has no
  // text.
  t.show_text(kFormFeed);
  std::string text;
  try {
    // The directory is joined as it stands, so it must already end in a backslash: "C:\BBS\" and
    // 'C' give "C:\BBS\AREA-C.BBS".
    text =
        call.dos.read_file(call.record.area_files_dir + "AREA-" + letter + ".BBS", kAreaTextLimit);
  } catch (const dos::DosError&) {
    return 0;
  }
  int lines = 0;
  dos::TextReader reader(text);
  for (std::string line; reader.read_line(line); ++lines)
    t.print(Colour::cyan, Terminal::filter_chars(line, display_set(), " "), LineEnd::yes);
  return lines;
}

// Takes two lines, the heading and an empty one. PageCounter starts the first page at 2 and later
// pages at 0, so a line added here needs a look at its constants.
void show_listing_header(Terminal& t, const CallRecord& r, char letter) {
  t.print_pieces({
      {Colour::yellow, "Listing: "},
      {Colour::white, "["},
      {Colour::red, std::string(1, letter)},
      {Colour::white, "] - "},
      {Colour::cyan, area_name(r, letter), LineEnd::yes},
      {Colour::keep, "", LineEnd::yes},
  });
}

// Ends exactly three lines, the number PageCounter::kEntryLines adds for an entry; the two must
// change together.
void show_entry(Terminal& t, const AreaEntry& e) {
  t.print_pieces({
      {Colour::yellow, e.name + e.size_pad},
      {Colour::green, e.size + "   "},
      {Colour::cyan, e.date},
      {Colour::red, " | "},
      {Colour::yellow, e.description1, LineEnd::yes},
      {Colour::cyan, "DL =" + e.downloads_pad + e.downloads + "   "},
      {Colour::white, "Up by: " + e.uploader},
      {Colour::red, " | "},
      {Colour::yellow, e.description2, LineEnd::yes},
      {Colour::keep, "", LineEnd::yes},
  });
}

// The area's records of FILESPEC.DAT, paged. "N" at a pause ends the
// listing at once; its end shows the press-return prompt.
void list_area(Call& call, char letter, int text_lines) {
  Terminal& t = call.term;
  // Optional so that it can be opened inside the try and let go before the last prompt.
  std::optional<FilespecFile> file;
  try {
    file.emplace(call.dos, filespec_path(call.record.filespec_dir));
  } catch (const dos::DosError&) {
    t.print(Colour::red, kFileBaseMissing, LineEnd::yes);
    call.log.line("      " + std::string(kFileBaseMissing));
    t.press_return();
    return;
  }
  show_listing_header(t, call.record, letter);
  AreaWalk walk(*file, letter);
  PageCounter page(text_lines);
  while (std::optional<FoundRecord> found = walk.next()) {
    show_entry(t, area_entry(found->record));
    // The counter is asked after every entry, the area's last one included: with 7 entries and no
    // area text the pause still comes, and going on shows the header again with nothing below it.
    if (!page.entry_shown()) continue;
    const Key answer = t.more_prompt_no_new_line();
    t.erase_field();
    // Only "N" stops; any other answer goes on. The press-return prompt is skipped, as the caller
    // has just answered one.
    if (answer == "N") return;
    show_listing_header(t, call.record, letter);
    page.new_page();
  }
  // Lets go of FILESPEC.DAT before waiting for a key, which may take long. The walk reads from
  // this file and must not be used after this.
  file.reset();
  t.press_return();
}

}  // namespace

Pieces file_areas_pieces(const CallRecord& r) {
  const std::string title = "\xba " + r.bbs_name + " FILE AREAS \xba";
  // The test comes before the subtraction because sizes are unsigned: a title longer than 79 would
  // wrap round to a huge margin. A title of 29 gets (79 - 29) / 2 = 25 blanks.
  const std::string margin(title.size() < 79 ? (79 - title.size()) / 2 : 0, ' ');
  const std::string bar(title.size() - 2, '\xcd');
  Pieces out = {
      {Colour::cyan, margin + "\xc9" + bar + "\xbb", LineEnd::yes},
      {Colour::cyan, margin + title, LineEnd::yes},
      {Colour::cyan, margin + "\xc8" + bar + "\xbc", LineEnd::yes},
      {Colour::keep, "", LineEnd::yes},
  };
  // Steps through the first letter of each pair, A, C, E up to Y, which makes 13 lines, the last
  // with Y and Z.
  for (char first = 'A'; first <= 'Y'; first += 2) {
    for (int i = 0; i < 2; ++i) {
      const char letter = static_cast<char>(first + i);
      const std::size_t width = i == 0 ? 34 : 31;
      out.push_back({Colour::yellow, "["});
      out.push_back({Colour::white, std::string(1, letter)});
      out.push_back({Colour::yellow, "] - "});
      // Every letter is drawn, but an area the caller may not list keeps an empty name of the same
      // width.
      out.push_back({Colour::yellow, fitted(allowed(r, letter) ? area_name(r, letter) : "", width),
                     i == 1 ? LineEnd::yes : LineEnd::no});
    }
  }
  out.push_back({Colour::keep, "", LineEnd::yes});
  out.push_back({Colour::keep, "", LineEnd::yes});
  out.push_back({Colour::yellow, "Enter ["});
  out.push_back({Colour::white, r.allowed_areas});
  out.push_back({Colour::yellow, "] to list or ["});
  out.push_back({Colour::white, "ENTER"});
  out.push_back({Colour::yellow, "] for previous menu \xcd\xcd\xcd\x10 "});
  return out;
}

void list_file_areas(Call& call) {
  Terminal& t = call.term;
  for (;;) {
    call.guard.run(command_step(kAreasStep), [&] {
      t.show_text(kFormFeed);
      t.print_pieces(file_areas_pieces(call.record));
    });
    char letter = '\0';
    EntryKeys entry(t);  // keys it passes over are part of the same answer
    while (letter == '\0') {
      const Key key = entry.next();
      if (key == "\r") return;
      const std::string kept = Terminal::filter_chars(key.text, call.record.allowed_areas, "");
      // A key outside the allowed areas filters to nothing and is passed over without an echo.
      if (kept.size() != 1) continue;
      letter = kept[0];
      t.show_text(kept, LineEnd::yes);
    }
    // Stays 0 unless the text step gets as far as its assignment; the first page is then counted
    // as if there were no text.
    int lines = 0;
    call.guard.run(command_step(kAreaTextStep), [&] { lines = show_area_text(call, letter); });
    call.guard.run(command_step(kListingStep), [&] { list_area(call, letter, lines); });
  }
}

}  // namespace door
