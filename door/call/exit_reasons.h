#pragma once
// Why a call ends, and what the caller, the local screen and the log are
// told. Every exit text ends with the BBS's name.

#include <string>
#include <string_view>

namespace door {

enum class ExitReason {
  quit,           // the caller chose Q
  time_expired,   // the time limit passed
  idle,           // 240 seconds without a key
  sysop_closed,   // the sysop pressed F10
  not_available,  // the archive could not be found
  not_archive,    // the name is not an archive's
  cannot_show,    // the archiver's listing was cut short (a full work folder)
  carrier_lost,   // the caller hung up (also SIGHUP, SIGTERM and SIGINT)
  no_level,       // the caller's security level is not in the BBS's table
};

struct ExitReasonRow {
  ExitReason reason;
  bool names_archive;  // the text starts with a blank and the archive name
  const char* text;    // the text before the BBS name
  bool sending;        // sent to the caller first (the sending entry)
};

const ExitReasonRow& exit_reason_row(ExitReason reason);

// The reason's whole exit text: the archive name where the row names it,
// the row's text and the BBS name.
std::string exit_text(ExitReason reason, std::string_view archive_name, std::string_view bbs_name);

}  // namespace door
