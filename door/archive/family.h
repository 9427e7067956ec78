#pragma once
// Archive families: which archiver handles an archive, told by the end of
// its name.

#include <string_view>

namespace door {

enum class ArchiveFamily { kNone, kZip, kPak, kIce };

// The family the listing step uses, from the last four characters of the
// name: ".ZIP" is ZIP, ".PAK" and ".ARC" are PAK, ".ICE" is ICE, anything
// else (".PKA" included) is no archive at all. Letters are compared without
// regard to case (`archive_name` is upper case anyway).
ArchiveFamily listing_family(std::string_view name);

// The family every later operation uses, from the last three characters
// only: "ZIP" is ZIP, "ICE" is ICE, anything else is PAK. Applied to
// `archive_name` for extract and test, and to `myfile_path` for adding to the
// personal archive. Never kNone.
ArchiveFamily operation_family(std::string_view name);

// "ZIP", "PAK" or "ICE" (the personal archive's extension); "" for kNone.
std::string_view family_text(ArchiveFamily family);

}  // namespace door
