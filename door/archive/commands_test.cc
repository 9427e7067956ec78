/*
 * Pins how a family is chosen from a name, the exact command of each operation and family, and
 * which archive each menu command works on. The tests compare values only: no archiver is started
 * and no file is touched, so the paths in them need not exist.
 */
#include "door/archive/commands.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace door {
namespace {

TEST(ArchiveFamily, ListingUsesTheLastFourCharacters) {
  struct Case {
    const char* name;
    ArchiveFamily family;
  };
  // The dot counts here: AZIP ends in ZIP but its last four characters are not ".ZIP", so it is no
  // archive. Case does not matter (demo.pak), and .ARC shares the PAK family.
  const Case cases[] = {
      {"PKZ110.ZIP", ArchiveFamily::kZip}, {"GAMES.PAK", ArchiveFamily::kPak},
      {"demo.pak", ArchiveFamily::kPak},   {"OLD.ARC", ArchiveFamily::kPak},
      {"LH1.ICE", ArchiveFamily::kIce},    {"X.PKA", ArchiveFamily::kNone},
      {"X.LZH", ArchiveFamily::kNone},     {"README", ArchiveFamily::kNone},
      {"AZIP", ArchiveFamily::kNone},      {"", ArchiveFamily::kNone},
  };
  // The name is printed with a failure, since all the cases share this one line.
  for (const Case& c : cases) EXPECT_EQ(listing_family(c.name), c.family) << c.name;
}

TEST(ArchiveFamily, OperationsUseTheLastThreeCharacters) {
  struct Case {
    const char* name;
    ArchiveFamily family;
  };
  // Without the dot AZIP now counts as ZIP, and names that match neither ZIP nor ICE fall to PAK.
  // X.PKA is no archive to the listing, yet A.PKA is PAK here, so the two functions cannot stand
  // in for each other.
  const Case cases[] = {
      {"A.ZIP", ArchiveFamily::kZip}, {"AZIP", ArchiveFamily::kZip},
      {"A.ICE", ArchiveFamily::kIce}, {"A.ARC", ArchiveFamily::kPak},
      {"A.PKA", ArchiveFamily::kPak}, {"C:\\MYFILES\\MYFILE01.", ArchiveFamily::kPak},
      {"", ArchiveFamily::kPak},
  };
  for (const Case& c : cases) EXPECT_EQ(operation_family(c.name), c.family) << c.name;
  EXPECT_EQ(family_text(ArchiveFamily::kZip), "ZIP");
  EXPECT_EQ(family_text(ArchiveFamily::kPak), "PAK");
  EXPECT_EQ(family_text(ArchiveFamily::kIce), "ICE");
}

// The family is given outright and not taken from the name, which is why one path, A.ZIP, can
// serve the PAK and ICE rows too.
struct CommandCase {
  ArchiveOperation operation;
  ArchiveFamily family;
  const char* text;
};

// The DOS command lines the door has always issued, case included.
const CommandCase kCommandCases[] = {
    {ArchiveOperation::kList, ArchiveFamily::kZip, "PKUNZIP -vn C:\\FILES\\A.ZIP >QX!-VVV"},
    {ArchiveOperation::kList, ArchiveFamily::kPak, "pak v C:\\FILES\\A.ZIP >QX!-VVV"},
    {ArchiveOperation::kList, ArchiveFamily::kIce, "ICE l C:\\FILES\\A.ZIP >QX!-VVV"},
    {ArchiveOperation::kExtractForReading, ArchiveFamily::kZip,
     "pkunzip -X C:\\FILES\\A.ZIP README.DOC >QX!-RRR"},
    {ArchiveOperation::kExtractForReading, ArchiveFamily::kPak,
     "pak e C:\\FILES\\A.ZIP README.DOC >QX!-RRR"},
    {ArchiveOperation::kExtractForReading, ArchiveFamily::kIce,
     "ICE X C:\\FILES\\A.ZIP README.DOC >QX!-RRR"},
    {ArchiveOperation::kExtractForTransfer, ArchiveFamily::kZip,
     "pkunzip -e C:\\FILES\\A.ZIP README.DOC >QX!-CCC"},
    {ArchiveOperation::kExtractForTransfer, ArchiveFamily::kPak,
     "pak e C:\\FILES\\A.ZIP README.DOC >QX!-CCC"},
    {ArchiveOperation::kExtractForTransfer, ArchiveFamily::kIce,
     "ICE X C:\\FILES\\A.ZIP README.DOC >QX!-CCC"},
    {ArchiveOperation::kAddToPersonal, ArchiveFamily::kZip,
     "pkzip -u C:\\FILES\\A.ZIP README.DOC >QX!-CCC"},
    {ArchiveOperation::kAddToPersonal, ArchiveFamily::kPak,
     "pak u C:\\FILES\\A.ZIP README.DOC >QX!-CCC"},
    {ArchiveOperation::kAddToPersonal, ArchiveFamily::kIce,
     "ICE A C:\\FILES\\A.ZIP README.DOC >QX!-CCC"},
    {ArchiveOperation::kTest, ArchiveFamily::kZip, "PKUNZIP -T C:\\FILES\\A.ZIP >QX!-III"},
    {ArchiveOperation::kTest, ArchiveFamily::kPak, "pak t C:\\FILES\\A.ZIP >QX!-III"},
    {ArchiveOperation::kTest, ArchiveFamily::kIce, "ICE T C:\\FILES\\A.ZIP >QX!-III"},
};

TEST(ArchiveCommand, EveryRowGivesItsCommandLine) {
  for (const CommandCase& c : kCommandCases) {
    // README.DOC is passed for each row, so the kList and kTest rows also prove that a member is
    // dropped where the operation takes none.
    dos::Command command = archive_command(c.operation, c.family, "C:\\FILES\\A.ZIP", "README.DOC");
    EXPECT_EQ(command.text(), c.text);
    // The vector is what runs: switch, archive, then the member if any.
    std::string rebuilt = command.program;
    // For the first ZIP extraction this joins "pkunzip", "-X", the archive and README.DOC with
    // single spaces, and the output file follows after " >". A difference between text() and the
    // fields would show here.
    for (const std::string& arg : command.args) rebuilt += " " + arg;
    rebuilt += " >" + command.output_file;
    EXPECT_EQ(rebuilt, c.text);
  }
}

TEST(ArchiveCommand, MemberIsOneArgumentWhateverItHolds) {
  // The name holds a space and characters that a command shell would act on, so splitting or
  // quoting would change it.
  const std::string member = "A B&C|D>E;F%1.TXT";
  dos::Command command = archive_command(ArchiveOperation::kExtractForReading, ArchiveFamily::kZip,
                                         "C:\\A.ZIP", member);
  EXPECT_EQ(command.program, "pkunzip");
  // Exactly three elements are expected; a split at the space after "A" would give four.
  EXPECT_EQ(command.args, (std::vector<std::string>{"-X", "C:\\A.ZIP", member}));
  EXPECT_EQ(command.output_file, "QX!-RRR");
}

TEST(ArchiveCommand, NoCommandForANonArchive) {
  // The family argument alone decides. operation_family would call this same name PAK, but kNone
  // has no row and the lookup throws.
  EXPECT_THROW(archive_command(ArchiveOperation::kList, ArchiveFamily::kNone, "C:\\A.PKA"),
               std::logic_error);
}

TEST(ArchiveCommand, MenusPickTheirFamily) {
  // Only the three fields that the menu functions read are filled in.
  CallRecord call;
  call.archive_path = "D:\\FILES\\GAMES.ARC";
  call.archive_name = "GAMES.ARC";
  call.myfile_path = "C:\\MYFILES\\MYFILE01.ZIP";
  // The ending ARC in archive_name selects PAK, while the path in the command comes from
  // archive_path.
  EXPECT_EQ(extract_for_reading_command(call, "README.DOC").text(),
            "pak e D:\\FILES\\GAMES.ARC README.DOC >QX!-RRR");
  EXPECT_EQ(extract_for_transfer_command(call, "README.DOC").text(),
            "pak e D:\\FILES\\GAMES.ARC README.DOC >QX!-CCC");
  EXPECT_EQ(test_command(call).text(), "pak t D:\\FILES\\GAMES.ARC >QX!-III");
  // The personal archive keeps its own family whatever is being viewed.
  EXPECT_EQ(add_to_personal_command(call, "README.DOC").text(),
            "pkzip -u C:\\MYFILES\\MYFILE01.ZIP README.DOC >QX!-CCC");

  // The second round changes both archives, to ICE for the viewed one and PAK for the personal
  // one, so a family fixed in the code or taken from the wrong field would fail.
  call.archive_path = "D:\\FILES\\LH1.ICE";
  call.archive_name = "LH1.ICE";
  call.myfile_path = "C:\\MYFILES\\MYFILE01.PAK";
  EXPECT_EQ(extract_for_transfer_command(call, "LH1.TXT").text(),
            "ICE X D:\\FILES\\LH1.ICE LH1.TXT >QX!-CCC");
  EXPECT_EQ(add_to_personal_command(call, "LH1.TXT").text(),
            "pak u C:\\MYFILES\\MYFILE01.PAK LH1.TXT >QX!-CCC");
}

}  // namespace
}  // namespace door
