#include "door/archive/listing.h"

#include <string>

#include "door/archive/commands.h"

namespace door {

ListingResult parse_listing(CallRecord& call, MemberTable& table, dos::Dos& dos,
                            dos::ProgramRunner& runner) {
  table.member_count = 0;
  table.data_start = 0;
  const ArchiveFamily family = listing_family(call.archive_name);
  if (family == ArchiveFamily::kNone) return ListingResult::kNotArchive;

  // The listing replaces the last one before the archiver starts, as a DOS
  // redirection does, so a listing left from an earlier archive is never
  // taken for this one's.
  const std::string listing_file(kListingFile);
  if (dos.exists(listing_file)) dos.remove_file(listing_file);
  runner.run(archive_command(ArchiveOperation::kList, family, call.archive_path));
  const std::string listing = dos.read_file(listing_file);

  const ListingResult result = parse_listing_text(family, listing, table);
  // Only the start-up listing types the personal archive. This is marked by
  // its own flag, not by clearing the node number, so that node 0 gets its
  // MYFILE00.ZIP too.
  if (result == ListingResult::kListed && !call.myfile_typed && call.personal_on()) {
    call.myfile_path += family_text(family);
  }
  return result;
}

}  // namespace door
