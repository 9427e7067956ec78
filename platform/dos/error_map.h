#pragma once
// Turning host failures (errno values) into DOS errors.

#include <string>
#include <string_view>

#include "platform/dos/dos.h"

namespace dos {

// The DOS error number for a host errno value. `parent_exists` tells a
// missing file (53) from a missing directory on the way (76).
int dos_error_number(int host_errno, bool parent_exists);

// The DOS message for an error number ("File not found"); "Error <n>" for
// one without a text of its own.
std::string dos_error_text(int number);

// A DosError whose message names the DOS path: "File not found: C:\A.TXT".
DosError make_error(int number, std::string_view dos_path);

// make_error for the current errno after a host call on `host_path`.
DosError error_from_errno(int host_errno, std::string_view dos_path, const std::string& host_path);

}  // namespace dos
