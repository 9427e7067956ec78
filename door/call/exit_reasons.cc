/*
 * Builds the text that ends a call from a table with one row for each reason. exit_text looks up
 * its row through exit_reason_row, so a reason added without a row throws in both.
 */
#include "door/call/exit_reasons.h"

#include <stdexcept>

namespace door {
namespace {

// Each text carries its own spacing and punctuation, because exit_text joins the parts as they
// are.
constexpr ExitReasonRow kReasons[] = {
    {ExitReason::quit, false, " Thank's for using ARKSCOPE / Returning to ", true},
    {ExitReason::time_expired, false, " Time expired, returning to ", true},
    {ExitReason::idle, false, " 5 minutes without activity / Returning to ", true},
    {ExitReason::sysop_closed, false, " SYSOP closed ARKSCOPE......returning to ", true},
    {ExitReason::not_available, true, " is not available.  Returning to ", true},
    {ExitReason::not_archive, true, ", is not archive.  Returning to ", true},
    {ExitReason::cannot_show, true, " cannot be shown now.  Returning to ", true},
    {ExitReason::carrier_lost, false, " User drop carrier / Returning to ", false},
    {ExitReason::no_level, false, " Your security level has no access to ARKSCOPE / Returning to ",
     true},
};

}  // namespace

const ExitReasonRow& exit_reason_row(ExitReason reason) {
  for (const ExitReasonRow& row : kReasons)
    if (row.reason == reason) return row;
  throw std::logic_error("exit reason without a row");
}

// For not_archive, "A.TXT" and "MY BBS" the result is " A.TXT, is not archive.  Returning to MY
// BBS". Where the row does not name the archive, archive_name is ignored.
std::string exit_text(ExitReason reason, std::string_view archive_name, std::string_view bbs_name) {
  const ExitReasonRow& row = exit_reason_row(reason);
  std::string text;
  if (row.names_archive) {
    text += ' ';
    text += archive_name;
  }
  text += row.text;
  text += bbs_name;
  return text;
}

}  // namespace door
