#pragma once
// ARKS.DAT, the hand-off the door leaves for its companion `arks` at the
// end of a call in which the caller made a personal archive, and the
// FILESPEC.DAT record that makes that archive downloadable.
//
// ARKS.DAT holds six lines, each ending in CR LF: the sysop's name, the
// caller's password as the host keeps it, the path of FILESPEC.DAT, the
// personal archive's DOS path, the letter of its file area and one blank.
// The password is a secret: no message here ever quotes line 2.

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/decoded.h"
#include "shared/filespec_record.h"

namespace bbs {

inline constexpr const char* kHandoffFileName = "ARKS.DAT";
// The largest ARKS.DAT read: six lines of DOS paths and names fit many
// times over; anything longer is no hand-off.
inline constexpr std::size_t kMaxHandoffBytes = 4096;

struct Handoff {
  std::string sysop_name;
  std::string password;       // as read, never upper-cased
  std::string filespec_path;  // a DOS path whose last component is FILESPEC.DAT
  std::string archive_path;   // the personal archive's DOS path
  char area = 'A';            // upper case
};

// Decodes ARKS.DAT's text. A failure message names the line and what is
// wrong with it (quoting every line but the password's): fewer than five
// lines, a FILESPEC.DAT path that names another file, a personal archive
// with no file name or one longer than 12 characters or holding a
// wildcard, an area that is not one letter, a password longer than the 14
// characters a record can hold.
shared::Decoded<Handoff> parse_handoff(std::string_view text);

// The personal archive's file name: the last component of its DOS path, in
// capitals ("C:\BBS\MYF\MYFILE01.ZIP" -> "MYFILE01.ZIP").
std::string archive_file_name(std::string_view archive_path);

// The record that offers the archive for download: its name, the caller's
// password, password-protected status, the area, the archive's size and
// `today` (a day count) as its date, the sysop as uploader, a description
// saying what it is, no downloads yet.
door::FilespecRecord personal_record(const Handoff& handoff, std::int32_t size, std::int32_t today);

}  // namespace bbs
