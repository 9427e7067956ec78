/*
 * Turns the text an archiver printed into member table entries, one parser for each family, and
 * judges from a listing's last lines whether it was finished. The parsers share one loop: read a
 * line, look for failure texts, stop at the last line, then store what lies past the heading. They
 * write straight into the caller's table, so a failure found late leaves the entries stored before
 * it.
 */
#include "door/archive/listing_parser.h"

#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/text_reader.h"

namespace door {

namespace {

constexpr std::string_view kZipNotFound = "PKUNZIP: can't find:";
// The banner begins "PKUNZIP (R)", without the colon, and does not match.
constexpr std::string_view kZipMessage = "PKUNZIP:";
constexpr int kZipMessageLine = 6;
constexpr std::string_view kZipHeaderRule = " ------  ------";
constexpr std::string_view kPakCouldNot = "Could not";
constexpr std::string_view kPakArcfile = "ARCfile c";
constexpr int kPakFirstDataLine = 4;
constexpr std::string_view kIceHeaderRule = "--------------  --------";
constexpr std::size_t kIceEmptyListingBytes = 2;
// The line before the ZIP totals: the closing rule, its first field's
// hyphens, then blanks where the header rule has its second field's.
constexpr std::string_view kZipClosingRuleStart = " ------        ";
// The ICE totals line: the member count and "file" or "files".
bool ice_totals(std::string_view line) {
  // Skips blanks, then needs at least one digit: "     3 files" passes, " files" does not.
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  const std::size_t digits = i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
  return i > digits && line.substr(i).starts_with(" file");
}

bool starts_with(std::string_view line, std::string_view prefix) {
  // substr stops at the line's end, so a line shorter than the prefix compares unequal.
  return line.substr(0, prefix.size()) == prefix;
}

// Reads the next line; the very first read of an empty listing fails the
// way a DOS read past the end does.
bool next_line(dos::TextReader& reader, std::string& line, int lines_read) {
  if (reader.read_line(line)) return true;
  // Only the first read may fail this way; once a line has been read, running out just ends the
  // loop.
  if (lines_read == 0) {
    throw dos::DosError(dos::kInputPastEnd, "Input past end of file: QX!-VVV");
  }
  return false;
}

// Stores a data line's entry; true when the table is now full.
bool store(MemberTable& table, std::string entry) {
  // Counting up first leaves slot 0 unused and makes member_count the last slot written.
  ++table.member_count;
  table.entries[table.member_count] = std::move(entry);
  return table.member_count >= kMaxEntries;
}

ListingResult parse_zip(dos::TextReader& reader, MemberTable& table) {
  std::string line;
  for (int count = 0; next_line(reader, line, count);) {
    ++count;
    if (starts_with(line, kZipNotFound)) return ListingResult::kNotAvailable;
    if (count == kZipMessageLine && starts_with(line, kZipMessage)) {
      return ListingResult::kNotAvailable;
    }
    // True here means the line just read was the last one, the totals, which must not be stored.
    if (reader.at_end()) break;
    if (table.data_start == 0 && starts_with(line, kZipHeaderRule)) {
      table.data_start = count + 1;
    } else if (table.data_start != 0 && store(table, zip_entry(line))) {
      break;
    }
  }
  return ListingResult::kListed;
}

ListingResult parse_pak(dos::TextReader& reader, MemberTable& table) {
  std::string line;
  for (int count = 0; next_line(reader, line, count);) {
    if (starts_with(line, kPakCouldNot) || starts_with(line, kPakArcfile)) {
      return ListingResult::kNotAvailable;
    }
    if (reader.at_end()) break;
    // Counted after the end test; of six lines, the 4th and 5th are stored and the 6th is left
    // out. data_start stays 0 for this family.
    ++count;
    if (count >= kPakFirstDataLine && store(table, pak_entry(line))) break;
  }
  return ListingResult::kListed;
}

ListingResult parse_ice(std::string_view listing, dos::TextReader& reader, MemberTable& table) {
  // Must come before any read: a lone CR LF would otherwise pass as one blank last line and give
  // kListed.
  if (listing.size() == kIceEmptyListingBytes) return ListingResult::kNotAvailable;
  std::string line;
  for (int count = 0; next_line(reader, line, count);) {
    ++count;
    if (reader.at_end()) break;
    if (table.data_start == 0 && starts_with(line, kIceHeaderRule)) {
      table.data_start = count + 1;
    } else if (table.data_start != 0 && store(table, ice_entry(line))) {
      break;
    }
  }
  return ListingResult::kListed;
}

}  // namespace

bool listing_has_totals(ArchiveFamily family, std::string_view listing_end) {
  // Works backwards from the final CR LF: the piece after the CR LF before it is the totals line,
  // and the line before that is the rule.
  if (!listing_end.ends_with("\r\n")) return false;
  std::string_view rest = listing_end.substr(0, listing_end.size() - 2);
  const std::size_t cut = rest.rfind("\r\n");
  if (cut == std::string_view::npos) return false;
  const std::string_view totals = rest.substr(cut + 2);
  rest = rest.substr(0, cut);
  const std::size_t before = rest.rfind("\r\n");
  // With no earlier line end, the rule is taken from the start of the bytes given.
  const std::string_view rule = before == std::string_view::npos ? rest : rest.substr(before + 2);
  switch (family) {
    case ArchiveFamily::kZip:
      // The blanks in the closing rule's start keep the header rule from passing as the closing
      // one.
      return starts_with(rule, kZipClosingRuleStart) && !totals.empty();
    case ArchiveFamily::kPak:
      return starts_with(totals, "Total");
    case ArchiveFamily::kIce:
      return starts_with(rule, "--------------") && ice_totals(totals);
    case ArchiveFamily::kNone:
      break;
  }
  return false;
}

ListingResult parse_listing_text(ArchiveFamily family, std::string_view listing,
                                 MemberTable& table) {
  // Only the counts are reset. Text in the slots stays, so slots above member_count may hold an
  // earlier archive's names.
  table.member_count = 0;
  table.data_start = 0;
  dos::TextReader reader(listing);
  switch (family) {
    case ArchiveFamily::kZip:
      return parse_zip(reader, table);
    case ArchiveFamily::kPak:
      return parse_pak(reader, table);
    case ArchiveFamily::kIce:
      return parse_ice(listing, reader, table);
    case ArchiveFamily::kNone:
      break;
  }
  return ListingResult::kNotArchive;
}

}  // namespace door
