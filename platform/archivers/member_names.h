#pragma once
// The DOS names of members, the one place where list, test and extract get
// them, so that the three always agree.
//
// A member is shown by its file name alone (the part after the last "/" or
// "\"). A valid 8.3 name (letters, digits and ! # $ % ' ( ) - @ ^ _ { } ~,
// not a device name) is kept as stored. Any other name, and a name that an
// earlier member already has (case-insensitively), gets a unique upper-case
// alias of the form LONGNA~1.TXT that no other member's shown name equals.
// Folder entries get no name.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/archivers/catalogue.h"

namespace archivers {

// True for a name DOS accepts and that is safe as one argument and as a file
// name in the current directory.
bool is_valid_dos_name(std::string_view name);

// True when `a` comes before `b` as their upper-case forms compare, byte by
// byte (the order of PKUNZIP -vn).
bool before_ignoring_case(std::string_view a, std::string_view b);

// The text after the last "/" or "\".
std::string_view base_name(std::string_view path);

// A set of short upper-case texts (at most 12 bytes, never empty), each with
// a number, held in one table of 16 bytes a slot: no heap block per text.
class ShortTextTable {
 public:
  static constexpr std::size_t kMaxKey = 12;
  // The number kept with `key`, or nullptr.
  const std::uint32_t* find(std::string_view key) const;
  // Adds `key` with `value`; false (nothing changed) when it is there already.
  bool insert(std::string_view key, std::uint32_t value);
  void set(std::string_view key, std::uint32_t value);

 private:
  struct Slot {
    char key[kMaxKey];  // NUL-padded; an empty slot starts with NUL
    std::uint32_t value;
  };
  std::size_t place(std::string_view key) const;  // its slot, or the empty one it would take
  void grow();
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

// Gives members their DOS names in two walks over the archive, each in
// archive order and over the same members (folders left out): `note` every
// member first, then ask `name` for each. Between the two it holds one small
// slot per kept name and per alias given (no text of any member's own), so
// that a listing of many members need not keep the members.
class DosNamer {
 public:
  void note(std::string_view stored_name);
  ShortText<13> name(std::string_view stored_name);
  // The members noted.
  std::size_t noted() const { return noted_; }

 private:
  // Kept names (with the number of the member that keeps each) and the
  // aliases given (kAlias).
  ShortTextTable names_;
  // Where the search for a free number of a stem and extension starts, for
  // those that have needed a second number.
  ShortTextTable next_;
  std::uint32_t noted_ = 0, named_ = 0;
};

// Fills dos_name of every member that is not a folder (a DosNamer's two
// walks over the list).
void assign_dos_names(std::vector<Member>& members);

// The member shown under `dos_name` (case-insensitively), or nullptr.
const Member* find_member(const std::vector<Member>& members, std::string_view dos_name);

// The member shown under `dos_name` when it shows its own file name, found
// without naming every member (an extraction of one member of thousands):
// the first member whose file name is that valid DOS name, in any case,
// keeps it, and no alias ever equals it. Its dos_name is filled. nullptr
// when no member has that file name: the name may be an alias, and only
// assign_dos_names and find_member can tell.
Member* find_member_by_own_name(std::vector<Member>& members, std::string_view dos_name);
// True when the member is no folder and its own file name is `dos_name`, a
// valid DOS name, in any case: the first such member shows that name.
bool has_own_name(const Member& m, std::string_view dos_name);

// An upper-case 8.3 name for a file to be stored under `name`: the name
// itself, upper-cased, when it is valid (a member of that name is then
// replaced), else an alias that is not in `taken` (upper-cased names).
std::string storable_dos_name(std::string_view name, const std::unordered_set<std::string>& taken);

}  // namespace archivers
