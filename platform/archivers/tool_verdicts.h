#pragma once
// Reading the reference tools' test output into one condition a member of
// the repacked copy they tested (members "00001", "00002", ..., see
// repack.h). A member the output gives no verdict for keeps the condition
// it had (kNotTested to start with).

#include <string_view>
#include <vector>

#include "platform/archivers/output_format.h"

namespace archivers {

// unzip -t, run on the members that unzip -p (see zip_judge.h) left
// untested: one it calls good was found not whole by unzip -p, and one it
// names without a verdict line failed (unless a stop signal ended unzip
// before it came to it); both are damaged.
void unzip_verdicts(std::string_view output, std::vector<Condition>& found);
// lhasa t.
void lhasa_verdicts(std::string_view output, std::vector<Condition>& found);
// lsar -t.
void lsar_verdicts(std::string_view output, std::vector<Condition>& found);

}  // namespace archivers
