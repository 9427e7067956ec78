/*
 * Picks an archiver family by comparing the end of a name with a small table, first match first.
 * Two tables serve two steps, and they differ in what they do with an unknown ending: NOTES.PKA is
 * no archive for the listing but PAK for later operations.
 */
#include "door/archive/family.h"

#include <array>

#include "platform/dos/ascii.h"

namespace door {

namespace {

struct Ending {
  std::string_view text;
  ArchiveFamily family;
};

constexpr std::array<Ending, 4> kListingEndings{{
    {".ZIP", ArchiveFamily::kZip},
    {".PAK", ArchiveFamily::kPak},
    {".ARC", ArchiveFamily::kPak},
    {".ICE", ArchiveFamily::kIce},
}};

// No dot is asked for here, so a name like MYZIP counts as ZIP.
constexpr std::array<Ending, 2> kOperationEndings{{
    {"ZIP", ArchiveFamily::kZip},
    {"ICE", ArchiveFamily::kIce},
}};

bool ends_with_nocase(std::string_view name, std::string_view ending) {
  // Without this the subtraction below would wrap for a short name.
  if (name.size() < ending.size()) return false;
  std::string_view tail = name.substr(name.size() - ending.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    // Only the name is raised to upper case, so table endings must be written in capitals.
    if (dos::ascii_upper(tail[i]) != ending[i]) return false;
  }
  return true;
}

}  // namespace

ArchiveFamily listing_family(std::string_view name) {
  for (const Ending& e : kListingEndings) {
    if (ends_with_nocase(name, e.text)) return e.family;
  }
  return ArchiveFamily::kNone;
}

ArchiveFamily operation_family(std::string_view name) {
  for (const Ending& e : kOperationEndings) {
    if (ends_with_nocase(name, e.text)) return e.family;
  }
  return ArchiveFamily::kPak;
}

std::string_view family_text(ArchiveFamily family) {
  switch (family) {
    case ArchiveFamily::kZip:
      return "ZIP";
    case ArchiveFamily::kPak:
      return "PAK";
    case ArchiveFamily::kIce:
      return "ICE";
    case ArchiveFamily::kNone:
      break;
  }
  return "";
}

}  // namespace door
