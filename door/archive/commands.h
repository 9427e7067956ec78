#pragma once
// The archivers' command table: one row per operation and family, turned
// into dos::Command values that the program runner starts on an argument
// vector. No command line is ever built for a shell; Command::text() gives
// the DOS form for logs and display only.

#include <string_view>

#include "door/archive/family.h"
#include "door/call/call_record.h"
#include "platform/dos/runner.h"

namespace door {

// Scratch files in the work directory. All begin with "QX!" so that the
// end-of-call clean-up ("QX!*.*") removes them together.
inline constexpr std::string_view kListingFile = "QX!-VVV";  // the listing
inline constexpr std::string_view kSavedListingFile =
    "QX!-SVVV";                                               // previous listing during a switch
inline constexpr std::string_view kReadFile = "QX!-RRR";      // extract for reading
inline constexpr std::string_view kTransferFile = "QX!-CCC";  // extract for transfer, add
inline constexpr std::string_view kTestFile = "QX!-III";      // test output

enum class ArchiveOperation {
  kList,                // archive            > QX!-VVV
  kExtractForReading,   // archive member     > QX!-RRR
  kExtractForTransfer,  // archive member     > QX!-CCC
  kAddToPersonal,       // personal member    > QX!-CCC
  kTest,                // archive            > QX!-III
};

// The command for one operation on an archive of a family. `archive` is the
// archive's DOS path (the personal archive's for kAddToPersonal); `member` is
// passed as one argument, whatever characters it holds, and only by the
// operations that take one (it is ignored by kList and kTest). For ZIP the
// command of kList is PKUNZIP -vn ARCHIVE >QX!-VVV. Throws std::logic_error
// for kNone: no command exists for something that is not an archive.
dos::Command archive_command(ArchiveOperation operation, ArchiveFamily family,
                             std::string_view archive, std::string_view member = {});

// The commands of the door's menus, each with the family the menu uses:
// extract and test by the last three characters of `archive_name`, on
// `archive_path`; adding by the last three characters of `myfile_path`, on
// `myfile_path`, whatever archive is being viewed.
dos::Command extract_for_reading_command(const CallRecord& call, std::string_view member);
dos::Command extract_for_transfer_command(const CallRecord& call, std::string_view member);
dos::Command add_to_personal_command(const CallRecord& call, std::string_view member);
dos::Command test_command(const CallRecord& call);

}  // namespace door
