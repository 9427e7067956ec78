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

// Fills dos_name of every member that is not a folder.
void assign_dos_names(std::vector<Member>& members);

// The member shown under `dos_name` (case-insensitively), or nullptr.
const Member* find_member(const std::vector<Member>& members, std::string_view dos_name);

// An upper-case 8.3 name for a file to be stored under `name`: the name
// itself, upper-cased, when it is valid (a member of that name is then
// replaced), else an alias that is not in `taken` (upper-cased names).
std::string storable_dos_name(std::string_view name, const std::unordered_set<std::string>& taken);

}  // namespace archivers
