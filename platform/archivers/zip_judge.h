#pragma once
// Testing ZIP members by what Info-ZIP `unzip -p` makes of them, every
// member's verdict from one run (or a few).
//
// unzip -t is no judge on its own: it inflates a member to the end of its
// data whatever its header claims (a few megabytes of forged data make
// gigabytes) and calls it good when the CRC fits, and it calls good a member
// that makes fewer bytes than its header says, which extraction refuses.
// Here the members go to unzip -p in a copy that makes a marker in front of
// each and after the last (see repack_zip_marked), so the bytes between two
// markers are one member's and each is measured against its own header: its
// length and its CRC.

#include <vector>

#include "platform/archivers/bytes.h"
#include "platform/archivers/catalogue.h"
#include "platform/archivers/output_format.h"

namespace archivers {

// One condition a member, in order: kOk (its length with its CRC),
// kCrcError (its length with another CRC), kDamaged (more or fewer bytes),
// or kNotTested when it made no byte at all (unzip skips what it cannot
// decode, and says why only when it tests) or unzip could not run.
//
// Bytes past a member's length are read on (to find its marker) while the
// whole test stays within twice the lengths the headers claim plus 16 MiB;
// past that a member that makes more is stopped at its first byte too many
// and unzip starts again after it.
std::vector<Condition> judge_zip(Bytes bytes, const std::vector<const Member*>& members);

}  // namespace archivers
