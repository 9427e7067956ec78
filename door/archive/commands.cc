/*
 * Turns an operation and an archive family into the program, argument vector and output file that
 * a runner needs, by looking the pair up in one constant table. The menu functions at the end
 * choose the family from a name in the call record and pass the matching path to the same lookup.
 * Nothing is started here and nothing is kept between calls.
 */
#include "door/archive/commands.h"

#include <array>
#include <stdexcept>
#include <string>

namespace door {

namespace {

// A row owns no text: its views point at literals and at the scratch names in commands.h, and
// archive_command copies them into the command.
struct CommandRow {
  ArchiveOperation operation;
  ArchiveFamily family;
  std::string_view program;
  std::string_view option;
  // When false, a member given by the caller is left out: kTest for ZIP with README.DOC still
  // yields just "-T" and the archive.
  bool takes_member;
  std::string_view output;
};

using Op = ArchiveOperation;
using Fam = ArchiveFamily;

// Program names keep the case in which the door has always written them;
// the runner finds programs without regard to case.
constexpr std::array<CommandRow, 15> kCommandTable{{
    {Op::kList, Fam::kZip, "PKUNZIP", "-vn", false, kListingFile},
    {Op::kList, Fam::kPak, "pak", "v", false, kListingFile},
    {Op::kList, Fam::kIce, "ICE", "l", false, kListingFile},
    {Op::kExtractForReading, Fam::kZip, "pkunzip", "-X", true, kReadFile},
    {Op::kExtractForReading, Fam::kPak, "pak", "e", true, kReadFile},
    {Op::kExtractForReading, Fam::kIce, "ICE", "X", true, kReadFile},
    {Op::kExtractForTransfer, Fam::kZip, "pkunzip", "-e", true, kTransferFile},
    {Op::kExtractForTransfer, Fam::kPak, "pak", "e", true, kTransferFile},
    {Op::kExtractForTransfer, Fam::kIce, "ICE", "X", true, kTransferFile},
    {Op::kAddToPersonal, Fam::kZip, "pkzip", "-u", true, kTransferFile},
    {Op::kAddToPersonal, Fam::kPak, "pak", "u", true, kTransferFile},
    {Op::kAddToPersonal, Fam::kIce, "ICE", "A", true, kTransferFile},
    {Op::kTest, Fam::kZip, "PKUNZIP", "-T", false, kTestFile},
    {Op::kTest, Fam::kPak, "pak", "t", false, kTestFile},
    {Op::kTest, Fam::kIce, "ICE", "T", false, kTestFile},
}};

}  // namespace

dos::Command archive_command(ArchiveOperation operation, ArchiveFamily family,
                             std::string_view archive, std::string_view member) {
  for (const CommandRow& row : kCommandTable) {
    if (row.operation != operation || row.family != family) continue;
    dos::Command command;
    command.program = std::string(row.program);
    // The archive has to stay second, because ExtractFolder::run makes args[1] absolute before it
    // changes directory.
    command.args = {std::string(row.option), std::string(archive)};
    if (row.takes_member) command.args.emplace_back(member);
    command.output_file = std::string(row.output);
    return command;
  }
  // Reached when no row matches, as with kNone, which the table does not hold.
  throw std::logic_error("no archiver command for a file that is not an archive");
}

dos::Command extract_for_reading_command(const CallRecord& call, std::string_view member) {
  return archive_command(Op::kExtractForReading, operation_family(call.archive_name),
                         call.archive_path, member);
}

dos::Command extract_for_transfer_command(const CallRecord& call, std::string_view member) {
  return archive_command(Op::kExtractForTransfer, operation_family(call.archive_name),
                         call.archive_path, member);
}

dos::Command add_to_personal_command(const CallRecord& call, std::string_view member) {
  // Path and family both come from myfile_path, so while GAMES.ARC is viewed, MYFILE01.ZIP is
  // still updated with "pkzip -u".
  return archive_command(Op::kAddToPersonal, operation_family(call.myfile_path), call.myfile_path,
                         member);
}

dos::Command test_command(const CallRecord& call) {
  return archive_command(Op::kTest, operation_family(call.archive_name), call.archive_path);
}

}  // namespace door
