#include "door/archive/listing.h"

#include <algorithm>
#include <string>

#include "door/archive/commands.h"
#include "door/archive/scratch_check.h"
#include "platform/dos/open_file.h"

namespace door {

namespace {

// The parse stops at kMaxEntries data lines, after a few header lines: the
// listing's head past that many lines (or bytes) is never read, so a listing
// of a million members costs no more memory than one of a thousand.
constexpr int kHeadLines = kMaxEntries + 64;
constexpr std::size_t kHeadBytes = 256 * 1024;
constexpr std::size_t kPieceBytes = 16 * 1024;
// The end that holds the closing rule and the totals line.
constexpr std::size_t kEndBytes = 1024;

struct ListingParts {
  std::string head;  // the first lines, whole lines where the file goes on
  std::string end;   // the last bytes
  std::uint64_t length = 0;
};

// Reads the head and the end of the listing file. DosError 53 when it is
// missing (the archiver could not be started).
ListingParts read_listing(const dos::Dos& dos, std::string_view name) {
  dos::OpenFile file(dos, name, dos::OpenFile::Mode::read_shared);
  ListingParts parts;
  parts.length = file.length();
  int lines = 0;
  char piece[kPieceBytes];
  while (parts.head.size() < kHeadBytes) {
    const std::size_t got = file.read(piece, sizeof piece);
    if (got == 0) break;
    const std::size_t start = parts.head.size();
    parts.head.append(piece, got);
    // A line ends at CR; the head is cut after the CR (and its LF) that ends
    // the last line the parse can need.
    for (std::size_t i = start; i < parts.head.size(); ++i) {
      if (parts.head[i] != '\r' || ++lines < kHeadLines) continue;
      std::size_t cut = i + 1;
      if (cut < parts.head.size() && parts.head[cut] == '\n') ++cut;
      parts.head.resize(cut);
      break;
    }
    if (lines >= kHeadLines) break;
  }
  const std::uint64_t from = parts.length > kEndBytes ? parts.length - kEndBytes : 0;
  parts.end.resize(static_cast<std::size_t>(parts.length - from));
  parts.end.resize(file.read_at(from, parts.end.data(), parts.end.size()));
  return parts;
}

}  // namespace

ListingResult parse_listing(CallRecord& call, MemberTable& table, dos::Dos& dos,
                            dos::ProgramRunner& runner, std::string* problem) {
  table.member_count = 0;
  table.data_start = 0;
  const ArchiveFamily family = listing_family(call.archive_name);
  if (family == ArchiveFamily::kNone) return ListingResult::kNotArchive;

  // The listing replaces the last one before the archiver starts, as a DOS
  // redirection does, so a listing left from an earlier archive is never
  // taken for this one's.
  const std::string listing_file(kListingFile);
  if (dos.exists(listing_file)) dos.remove_file(listing_file);
  const int status =
      runner.run(archive_command(ArchiveOperation::kList, family, call.archive_path));

  // A listing that is missing, empty or cut off because the work folder
  // takes no more is no listing; the folder's fault is named.
  auto cut_short = [&](const std::string& why) {
    table.member_count = 0;
    table.data_start = 0;
    if (problem) *problem = why;
    return ListingResult::kCutShort;
  };
  ListingParts listing;
  try {
    listing = read_listing(dos, listing_file);
  } catch (const dos::DosError& e) {
    if (e.number() != dos::kFileNotFound) throw;
    const std::string why = scratch_folder_problem(dos);
    if (!why.empty()) return cut_short(why);
    throw;
  }
  if (listing.length == 0) {
    const std::string why = scratch_folder_problem(dos);
    if (!why.empty()) return cut_short(why);
  }

  const ListingResult result = parse_listing_text(family, listing.head, table);
  if (result == ListingResult::kListed &&
      (status != 0 || !listing_has_totals(family, listing.end))) {
    std::string why = scratch_folder_problem(dos);
    if (why.empty()) {
      why = status != 0 ? "the archiver stopped with exit status " + std::to_string(status)
                        : "the listing has no totals line";
    }
    return cut_short(why);
  }
  // Only the start-up listing types the personal archive. This is marked by
  // its own flag, not by clearing the node number, so that node 0 gets its
  // MYFILE00.ZIP too.
  if (result == ListingResult::kListed && !call.myfile_typed && call.personal_on) {
    call.myfile_path += family_text(family);
  }
  return result;
}

}  // namespace door
