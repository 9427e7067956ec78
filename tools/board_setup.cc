/*
 * Parses the sysop's set-up text in one pass over its lines, then checks what refers to areas,
 * since a level or the personal area may be written before the areas it names. Faults are gathered
 * instead of stopping at the first, so one run can report many lines. The model is built in a
 * local and handed over only when no fault was found; otherwise the caller gets the messages and
 * its BoardSetup stays untouched.
 */
#include "tools/board_setup.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "platform/dos/ascii.h"
#include "platform/dos/dos.h"
#include "shared/arkscope_cfg.h"
#include "shared/configwc_layout.h"
#include "tools/host_node.h"

namespace bbs {
namespace {

std::string trimmed(std::string_view text) { return std::string(dos::blanks_trimmed(text)); }

using dos::ascii_upper;

// Succeeds only when the whole text is a number within low..high: "12x" fails because parsing
// stops before the end. `value` may be written even on failure (100 against 1 to 99 leaves 100),
// so it counts only when this returns true.
bool whole_number(const std::string& text, long low, long high, long& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && value >= low &&
         value <= high;
}

// "a, b, c" into at most `parts` trimmed fields (the last takes the rest).
std::vector<std::string> fields(const std::string& value, std::size_t parts) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Stops one field short so that later commas stay in the last one: with 2 parts, "Utilities,
  // /srv/a,b" gives "Utilities" and "/srv/a,b". Even an empty value gives one field, so callers
  // may read the first unchecked but must test the size before the second.
  while (out.size() + 1 < parts) {
    const std::size_t comma = value.find(',', start);
    if (comma == std::string::npos) break;
    out.push_back(trimmed(value.substr(start, comma - start)));
    start = comma + 1;
  }
  out.push_back(trimmed(value.substr(start)));
  return out;
}

// Where a text holds a control character (a byte below 32, or 127: CR,
// ESC, TAB and the like), which would reach callers' screens raw; npos
// when it holds none.
std::size_t control_at(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (dos::is_control(text[i])) return i;
  return std::string_view::npos;
}

std::string control_named(char c) {
  static constexpr std::pair<unsigned char, const char*> kNames[] = {
      {0, "NUL"}, {8, "BS"},   {9, "TAB"},  {12, "FF"},
      {13, "CR"}, {26, "EOF"}, {27, "ESC"}, {127, "DEL"}};
  // Going through unsigned char prints the byte as its code: ESC gives "byte 27 (ESC)", an
  // unlisted one just "byte 1".
  const auto byte = static_cast<unsigned char>(c);
  std::string named = "byte " + std::to_string(byte);
  for (const auto& [code, name] : kNames)
    if (code == byte) named += std::string(" (") + name + ")";
  return named;
}

}  // namespace

bool parse_board_setup(std::string_view text, const dos::DriveMap& drives,
                       const std::function<bool(const std::string&)>& is_folder, BoardSetup& out,
                       std::string* errors) {
  namespace cw = shared::configwc;
  BoardSetup setup;
  Bbs& b = setup.bbs;
  b.myfile_path = shared::kPersonalOff;
  std::vector<std::string> problems;
  std::set<std::string> seen;
  std::string personal_letter;
  int personal_line = 0;
  bool have_name = false, have_sysop = false;
  std::vector<std::pair<int, std::string>> level_areas;  // line, letters: checked at the end

  int number = 0;
  // Text ending in a newline yields one last empty line, which is skipped; `start` then lies past
  // the end and the loop stops.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line = trimmed(text.substr(start, end - start));
    start = end + 1;
    ++number;
    // One message a line: the first thing found wrong with it.
    bool told = false;
    auto bad = [&](const std::string& why) {
      if (!told) problems.push_back("line " + std::to_string(number) + ": " + why);
      told = true;
    };
    if (line.empty() || line[0] == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      bad("no \"=\" (a setting is KEY = VALUE)");
      continue;
    }
    // Keys in any case; messages quote them as the sysop wrote them.
    const std::string written_key = trimmed(line.substr(0, equals));
    std::string key = ascii_upper(written_key);
    const std::string value = trimmed(line.substr(equals + 1));
    if (const std::size_t at = control_at(written_key); at != std::string::npos) {
      bad("the key holds a control character, " + control_named(written_key[at]) +
          ": a setting is printable text");
      continue;
    }
    // Unlike a bad key, a bad value does not end the line's handling: it is still stored, so a
    // refused name is not reported as missing too. `told` mutes further messages for the line.
    if (const std::size_t at = control_at(value); at != std::string::npos) {
      bad("\"" + written_key + "\" holds a control character, " + control_named(value[at]) +
          ", at character " + std::to_string(at + 1) +
          " of its value: what callers are shown is printable text");
    }
    // Levels are left out because one number can be spelled in several ways, as in "level 10" and
    // "level 010"; they are compared by number further down.
    if (!key.starts_with("LEVEL ") && !seen.insert(key).second) {
      bad("\"" + written_key + "\" is given twice");
      continue;
    }
    long n = 0;
    if (key == "BBS NAME") {
      if (value.empty() || value.size() > cw::kBbsName.width - 1)
        bad("the BBS name must be 1 to 30 characters");
      b.bbs_name = ascii_upper(value);
      have_name = true;
    } else if (key == "SYSOP") {
      // Splits at the first blank, so "JANE VAN SYSOP" becomes JANE and "VAN SYSOP". A single word
      // leaves the last name empty, which is accepted.
      const std::size_t blank = value.find(' ');
      b.sysop_first_name = ascii_upper(value.substr(0, blank));
      b.sysop_last_name =
          blank == std::string::npos ? "" : ascii_upper(trimmed(value.substr(blank)));
      if (value.empty() || b.sysop_first_name.size() > cw::kSysopFirstName.width - 1 ||
          b.sysop_last_name.size() > cw::kSysopLastName.width - 1)
        bad("the sysop is a first and a last name of at most 15 characters each");
      have_sysop = true;
    } else if (key == "PHONE") {
      if (value.size() > 20) bad("the phone number is at most 20 characters");
      b.bbs_phone = value;
    } else if (key == "NODES") {
      if (!whole_number(value, 1, 99, n)) bad("nodes is a number from 1 to 99");
      setup.nodes = static_cast<int>(n);
    } else if (key == "COM PORT") {
      if (!whole_number(value, 0, 4, n)) bad("com port is a number from 0 (local) to 4");
      b.com_port = static_cast<int>(n);
    } else if (key.starts_with("AREA ") && key.size() == 6) {
      const char letter = key[5];
      // Areas must come in letter order without gaps, because the letter serves as an index into
      // b.areas. An area refused before it is added leaves the expected letter unchanged, so lines
      // for the letters after it are refused too.
      const char next = area_letter(b.areas.size());
      const auto parts = fields(value, 2);
      if (letter != next) {
        bad(std::string("area ") + letter + " where area " + next + " comes next");
      } else if (b.areas.size() >= cw::kMaxAreas) {
        bad("at most 26 areas");
      } else if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) {
        bad("an area is NAME, FOLDER");
      } else if (parts[0].size() > cw::kAreaNames.slot_width - 1) {
        bad("area " + std::string(1, letter) + "'s name is over 30 characters");
      } else if (parts[1][0] != '/') {
        bad("area " + std::string(1, letter) + "'s folder " + parts[1] +
            " is not a full path (it starts with /)");
      } else if (!is_folder(parts[1])) {
        bad("area " + std::string(1, letter) + "'s folder " + parts[1] + " does not exist");
      } else {
        std::string dos_dir = drives.to_dos(parts[1]);
        // The closing backslash is added before the length check, so it counts towards the limit,
        // and file names can later be appended directly. A path that is too long is reported but
        // its area is still added, which keeps the following letters in step.
        if (dos_dir.back() != '\\') dos_dir += '\\';
        if (dos_dir.size() > cw::kAreaPaths.slot_width - 1)
          bad("area " + std::string(1, letter) + "'s folder is " + dos_dir +
              " for the door, over 30 characters: use a shorter path, or give a folder above it a "
              "drive "
              "letter of its own (DOS_DRIVE_F=/srv/files makes /srv/files/utils F:\\UTILS\\)");
        b.areas.push_back({parts[0], dos_dir, {parts[0]}});
        // Pushed together with the area, so folders[i] is the host side of b.areas[i].
        setup.folders.push_back(parts[1]);
      }
    } else if (key.starts_with("LEVEL ")) {
      long level = 0, files = 0;
      const auto parts = fields(value, 2);
      if (!whole_number(trimmed(key.substr(6)), 0, 255, level)) {
        bad("a level's number is from 0 to 255 (level N = AREAS, FILES)");
      } else if (parts.size() < 2 || !whole_number(parts[1], 0, 32767, files)) {
        bad("a level is AREAS, FILES (the area letters and the files a call may take)");
      } else if (b.levels.size() >= cw::kMaxLevels) {
        bad("at most 50 levels");
      } else if (std::any_of(b.levels.begin(), b.levels.end(),
                             [&](const Level& l) { return l.number == level; })) {
        bad("level " + std::to_string(level) + " is given twice");
      } else {
        b.levels.push_back(
            {static_cast<int>(level), static_cast<int>(files), ascii_upper(parts[0])});
        // The line number is kept because the letters are checked after the loop, when the message
        // must still name this line.
        level_areas.emplace_back(number, ascii_upper(parts[0]));
      }
    } else if (key == "PERSONAL AREA") {
      personal_letter = ascii_upper(value);
      personal_line = number;
    } else {
      bad("unknown key \"" + written_key + "\"");
    }
  }
  // What refers to areas is checked once every area is known.
  for (const auto& [line, letters] : level_areas) {
    // The upper bound is the letter the next area would take, and is itself refused: with two
    // areas, "AC" gives "no area C". Each wrong letter gets its own message here, as `bad` and its
    // limit of one a line belong to the loop above.
    for (char c : letters) {
      if (c < 'A' || c >= area_letter(b.areas.size()))
        problems.push_back("line " + std::to_string(line) + ": no area " + std::string(1, c));
    }
  }
  // An empty value counts as no personal area and leaves myfile_path at kPersonalOff.
  if (!personal_letter.empty()) {
    const char c = personal_letter[0];
    if (personal_letter.size() != 1 || c < 'A' || c >= area_letter(b.areas.size())) {
      problems.push_back("line " + std::to_string(personal_line) + ": no area " + personal_letter);
    } else {
      b.myfile_area = personal_letter;
      b.myfile_path = b.areas[static_cast<std::size_t>(c - 'A')].path + "MYFILE01.";
    }
  }
  if (!have_name) problems.push_back("no \"bbs name\" line");
  if (!have_sysop) problems.push_back("no \"sysop\" line");
  if (b.areas.empty()) problems.push_back("no \"area A\" line");
  // Refusing an empty level list is also what allows the result of max_element to be dereferenced
  // below.
  if (b.levels.empty()) problems.push_back("no \"level\" line");
  if (!problems.empty()) {
    errors->clear();
    for (const std::string& p : problems) *errors += p + "\n";
    return false;
  }
  // The host files need a caller until the first call writes its own: the
  // sysop, at the highest level.
  const Level& top =
      *std::max_element(b.levels.begin(), b.levels.end(),
                        [](const Level& x, const Level& y) { return x.number < y.number; });
  b.caller.name = (b.sysop_first_name + " " + b.sysop_last_name).substr(0, 37);
  b.caller.security_level = top.number;
  b.caller.files_used = 0;
  b.caller.connection = "LOCAL";
  // `top` refers into setup's own levels, so the move must come after its last use.
  out = std::move(setup);
  return true;
}

}  // namespace bbs
