#pragma once
// Menu V's rules, as pure decisions the menu applies in order: what the
// typed name asks for, the search of FILESPEC.DAT for it, what the found
// record allows, the password check, and the refusals' texts. The menu
// owns the keys, the screen and the logs; nothing here prints.
//
// The order the menu follows:
//   evaluate_name -> (search) find_archive_record -> access_verdict
//   -> (ask_password) password_matches -> the switch.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shared/filespec_reader.h"
#include "shared/filespec_record.h"

namespace door {

// What a name typed at the V prompt (already upper-cased and filtered by
// the keys) asks for, tested in this order.
enum class NameStep {
  list_areas,    // "L": the file-area listing
  main_menu,     // "M": back to the main menu
  same_archive,  // the current archive's name: refused, nothing searched
  keep_typing,   // empty: nothing shown, the entry goes on on the same line
  search,        // a valid archive name: search FILESPEC.DAT
  invalid,       // anything else: the invalid-name refusal
};
NameStep evaluate_name(std::string_view typed, std::string_view archive_name);

// A name the door may look up: exactly one ".", 5 to 12 characters, ending
// in ".ZIP", ".ICE" or ".PAK" (".ARC" is not one of them).
bool valid_archive_name(std::string_view name);

// The longest name that can be typed: a 14th character refuses the name at
// once.
inline constexpr std::size_t kMaxTypedName = 13;
// The 16th password character ends the password entry at once.
inline constexpr std::size_t kMaxTypedPassword = 16;

struct FoundRecord {
  std::size_t number = 0;  // the record's number in the file, from 2
  FilespecRecord record;
};

// The first record, from record 2 on, whose file name is exactly `name`,
// case included (so a record holding a name in lower case is never found by
// a typed, upper-cased name); later records with the same name are never
// looked at, record 1 is never compared. Memory stays the same whatever
// the file's size. Nothing when no whole record matches.
std::optional<FoundRecord> find_archive_record(ByteSource& filespec, std::string_view name);

// The same over the real file at filespec_dir + "FILESPEC.DAT", opened
// read-only and shared for this search only, no lock taken. dos::DosError
// when it cannot be opened or read (53 when it is missing).
std::optional<FoundRecord> find_archive_record(const dos::Dos& dos, std::string_view filespec_dir,
                                               std::string_view name);
// The same into `out`, decoded in place (true when found): the record's
// password is copied once, into out.record.password, and into nothing that
// is moved or thrown away. The reader's buffer is overwritten before it goes.
bool find_archive_record(ByteSource& filespec, std::string_view name, FoundRecord& out);
bool find_archive_record(const dos::Dos& dos, std::string_view filespec_dir, std::string_view name,
                         FoundRecord& out);

// The refusals of menu V; each has its text.
enum class Refusal {
  invalid_name,    // a 14th character, or a name that is not valid
  same_archive,    // the name of the current archive
  not_found,       // no record with the name
  no_access,       // the record's area is not one of the caller's
  not_available,   // status 2, or another caller's personal archive
  wrong_password,  // the typed password does not match
  not_online,      // listing the new archive failed
};
// The text shown in red and logged after six blanks; `name` is the typed
// name. The access refusal begins with its blank.
std::string refusal_text(Refusal refusal, std::string_view name);

// What the found record allows, tested in this order: its area must be one
// of `allowed_areas`; status 2 refuses; the caller's own personal archive
// (`myfile_name`, the last 12 characters of myfile_path; nothing while the
// personal archive is off) is accepted with no status or password test;
// any other name beginning "MYFILE" is refused; status 0 is accepted; any
// other status asks for the password.
struct AccessVerdict {
  enum class Kind { accept, ask_password, refuse } kind = Kind::refuse;
  Refusal refusal = Refusal::no_access;  // with refuse
};
AccessVerdict access_verdict(const FilespecRecord& found, std::string_view typed,
                             std::string_view allowed_areas,
                             std::optional<std::string_view> myfile_name);

// The stored password, upper-cased, equals the typed one. An empty stored
// password is matched by an immediate Enter; a stored password holding a
// character that cannot be typed is never matched. Compared a character at
// a time: no upper-cased copy of either is made.
bool password_matches(std::string_view stored, std::string_view typed);

}  // namespace door
