#pragma once
// The four archiver stand-ins behind one entry point: the personality comes
// from the name the program was started under, the operation from the
// switch, and everything it prints is returned as text with CR LF line ends.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archivers/formats.h"
#include "platform/archivers/output_format.h"

namespace archivers {

// Who the program is: the row of the format it works on and its
// personality there (see formats.h); both null for a name it does not
// answer to.
struct Identity {
  const FormatRow* row = nullptr;
  const Personality* personality = nullptr;
};

// "PKUNZIP.EXE", "/x/bin/pkunzip", "Ice" ...: case-insensitive, with or
// without .EXE, directory ignored.
Identity personality_of(std::string_view program);

// Maps an archive or file argument (a DOS path, or a host path) to a host
// path. Abstract so that tests need no drive settings.
using PathResolver = std::function<std::string(const std::string&)>;

// Runs one command line (the arguments after the program name) in the
// current directory. Appends the output to `out`; returns the exit status
// (0 done, 1 failed). A listing hands its text to `flush` (when given) as it
// goes, so that the listing of a large archive is never held whole.
int run_stand_in(const Identity& who, const std::vector<std::string>& args,
                 const PathResolver& resolve, std::string& out, const Flush& flush = nullptr);

}  // namespace archivers
