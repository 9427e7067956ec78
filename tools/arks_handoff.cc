/*
 * Turns the text of a hand-off into a checked Handoff, and a Handoff into the FILESPEC.DAT record
 * for its archive. parse_handoff tests the size, then the number of lines, then the fields in file
 * order, and returns at the first fault, so a message tells of one fault only. personal_record
 * checks nothing and relies on limits the parser has already enforced. Both take the archive's
 * name from archive_file_name, so the name that was checked is the name that is stored.
 */
#include "tools/arks_handoff.h"

#include <vector>

#include "platform/dos/ascii.h"
#include "platform/dos/text_reader.h"

namespace bbs {

namespace {

namespace fs = door::filespec;

// The sixth line is neither required nor looked at, so a file that stops after the area still
// decodes.
constexpr std::size_t kLinesNeeded = 5;
constexpr const char* kDescription1 = "Personal archive made in ARKSCOPE";
constexpr const char* kDescription2 = "Password: its caller's logon password";

// Strips spaces only, not tabs, at both ends. The result is a view into the caller's text and must
// not outlive it.
std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// The last component of a DOS path, blanks at its end dropped as DOS does.
std::string_view last_component(std::string_view path) {
  path = trim_blanks(path);
  // The colon counts as a separator so that "D:MYFILE03.ICE" gives "MYFILE03.ICE". A path ending
  // in a separator gives an empty name.
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

shared::Decoded<Handoff> bad(int line, const std::string& what) {
  return shared::decode_failure<Handoff>(
      std::string(kHandoffFileName) + " line " + std::to_string(line) + ": " + what, 0);
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string archive_file_name(std::string_view archive_path) {
  return dos::ascii_upper(last_component(archive_path));
}

shared::Decoded<Handoff> parse_handoff(std::string_view text) {
  // Tested before splitting, so an oversized text is never copied into lines.
  if (text.size() > kMaxHandoffBytes) {
    return shared::decode_failure<Handoff>(std::string(kHandoffFileName) + " is " +
                                               std::to_string(text.size()) +
                                               " bytes long; a hand-off is six short lines",
                                           0);
  }
  std::vector<std::string> lines;
  dos::TextReader reader(text);
  std::string line;
  while (lines.size() < kLinesNeeded && reader.read_line(line)) lines.push_back(line);
  if (lines.size() < kLinesNeeded) {
    return shared::decode_failure<Handoff>(
        std::string(kHandoffFileName) + " holds " + std::to_string(lines.size()) +
            " lines; it needs the sysop, the password, FILESPEC.DAT, the personal archive "
            "and its area, each ending in CR LF",
        0);
  }

  Handoff h;
  h.sysop_name = lines[0];
  h.password = lines[1];
  // Refused rather than cut, since a shortened password would be a different one. An empty
  // password passes.
  if (h.password.size() > fs::kPassword.capacity()) {
    return bad(2, "the password is longer than the " + std::to_string(fs::kPassword.capacity()) +
                      " characters a FILESPEC.DAT record holds");
  }

  h.filespec_path = lines[2];
  // Only the copy being compared is put in capitals; the path is kept as it was read.
  if (dos::ascii_upper(last_component(h.filespec_path)) != fs::kFileName) {
    return bad(3, quoted(lines[2]) + " does not name " + fs::kFileName);
  }

  h.archive_path = lines[3];
  const std::string name = archive_file_name(h.archive_path);
  if (name.empty() || name == "." || name == "..") {
    return bad(4, quoted(lines[3]) + " names no personal archive file");
  }
  // "MYFILE0001.ZIP" has 14 characters and fails against the 12 a record holds.
  if (name.size() > fs::kName.capacity()) {
    return bad(4, quoted(name) + " is longer than the " + std::to_string(fs::kName.capacity()) +
                      " characters of a DOS file name");
  }
  if (name.find_first_of("*?") != std::string::npos) {
    return bad(4, quoted(name) + " is a wildcard, not one file");
  }

  const std::string_view area = trim_blanks(lines[4]);
  // Text that is not exactly one character becomes '\0', which the range test below refuses: " M "
  // gives 'M', "e" gives 'E', "AB" gives '\0'.
  const char letter = area.size() == 1 ? dos::ascii_upper(area[0]) : '\0';
  if (letter < 'A' || letter > 'Z') {
    return bad(5, quoted(lines[4]) + " is not a file area letter A to Z");
  }
  h.area = letter;
  return {h, "", 0};
}

// Expects a Handoff that parse_handoff accepted; `size` is in bytes and must already fit 32 bits.
door::FilespecRecord personal_record(const Handoff& handoff, std::int32_t size,
                                     std::int32_t today) {
  door::FilespecRecord r;
  r.name = archive_file_name(handoff.archive_path);
  r.password = handoff.password;
  r.date = today;
  r.description1 = kDescription1;
  r.description2 = kDescription2;
  r.uploader = handoff.sysop_name;
  r.area = handoff.area;
  r.downloads = 0;
  r.size = size;
  r.status = fs::kStatusPassword;
  return r;
}

}  // namespace bbs
