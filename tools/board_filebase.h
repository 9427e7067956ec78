#pragma once
// The board's records in FILESPEC.DAT: what `bbshost board` makes of the
// file as it finds it and of the archives in the areas' folders. The
// board's records are those whose uploader is kBoardUploader. Everything
// else (record 1, the records of the host, of the callers' personal
// archives, of the sysop) stays byte for byte at its record number, and so
// do the bytes of the board's own records that no field describes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bbs {

// The uploader that marks the FILESPEC.DAT records the set-up makes; a
// record with another uploader is someone else's and is kept as it is.
inline constexpr const char* kBoardUploader = "BBSHOST BOARD";

// A file found in an area's folder.
struct FoundFile {
  std::string name;  // as the folder has it
  std::int64_t size = 0;
  std::int32_t day = 0;  // its modification date as a day count
  // The name the door knows it by (a short name for a long one); "" when
  // the name is its own DOS name (then in capitals).
  std::string dos_name = {};
  std::string description = {};  // from FILES.BBS or its FILE_ID.DIZ, clean; "" for none
  std::string trouble = {};      // why it is not the archive its extension says; "" when it is
};

// An area's folder as found, in area order (the first is area A).
struct AreaFolder {
  std::vector<FoundFile> files;
  bool personal = false;  // the callers' personal archives are made here
};

struct FilebaseUpdate {
  std::string bytes;               // the new FILESPEC.DAT
  std::size_t found = 0;           // the board's records of archives found
  std::size_t kept = 0;            // records not the board's, as they were
  std::size_t blank = 0;           // the board's records left naming no file
  std::vector<std::string> notes;  // what was not indexed or dropped, and why
};

// The new FILESPEC.DAT from the `old` one (empty when there was none) and
// the folders:
// - An archive is a .ZIP, .ARC, .PAK or .ICE file, indexed by its DOS
//   name; one that is not what its extension says (`trouble`) is noted and
//   left out. Its description lines are its long host name, when it has
//   one, and its description (board_description.h). Names that differ in
//   case alone are one DOS file: one record, for the one the door opens
//   (the name in capitals, else the first in byte order), the others
//   noted. In the personal area the callers' archives (MYFILEnn.*) are
//   never indexed: `arks` offers each under its caller's password.
// - A record not the board's that names an archive in its area keeps it.
// - A record of the board's whose archive is still there stays at its
//   number, its fields written anew (download count kept). One whose
//   archive went is free: the area's new archives, in name order, take the
//   free records first, then come after the last record. A free record
//   none takes names no file (no name, no area, not available), or, at the
//   end of the file, is cut off.
// - A torn record after the last whole one (a file cut short) is dropped,
//   with a note; a file without a whole record 1 gets its missing bytes as
//   zeros.
FilebaseUpdate update_filebase(std::string_view old, const std::vector<AreaFolder>& areas);

// Whether a file name is that of a caller's personal archive: MYFILE, two
// digits (the node), then an extension or none; any case.
bool is_personal_archive_name(std::string_view name);

}  // namespace bbs
