#pragma once
// DOS names for host files: a host name that is a valid 8.3 name is its own
// DOS name; any other (too long, blanks, characters DOS does not allow,
// bytes that are not ASCII) gets a short name the way DOS makes them for
// long names: MYGAME~1.ZIP for "My Game v1.2.zip".

#include <string>
#include <string_view>
#include <vector>

namespace dos {

// True for a valid 8.3 DOS name: 1 to 8 characters, then a dot and 1 to 3
// more or nothing; each an ASCII letter (either case), a digit or one of
// ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool is_dos_name(std::string_view name);

// The DOS name of each entry of one folder (`entries` holds every name the
// folder has, files and folders alike; out[i] belongs to entries[i]). A
// valid 8.3 name is its own, in capitals. Every other one gets a short name:
// its characters DOS allows, blanks, dots and "~" left out, in capitals; the
// first six of the part before its last dot (NONAME when none is left),
// "~" and the lowest number that makes it unique in the folder (fewer of
// the six from ~10 on, so that it stays 8), and a dot and the first three
// of the part after the last dot when there are any: "My Game v1.2.zip" is
// MYGAME~1.ZIP, "caf\xc3\xa9.zip" (UTF-8) CAF~1.ZIP. Numbers go to long names in
// the byte order of their host names, after every valid 8.3 name of the
// folder has kept its own, so the names stay the same while the folder
// holds the same entries, whatever order they are given in.
std::vector<std::string> dos_names(const std::vector<std::string>& entries);

}  // namespace dos
