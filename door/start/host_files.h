#pragma once
// The host BBS's three files turned into the call record: CONFIGWC.BBS,
// NODEINFO.DAT and CALLINFO.BBS, read once at start-up in that order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "door/call/call_record.h"
#include "shared/callinfo.h"
#include "shared/configwc.h"
#include "shared/day_count.h"
#include "shared/nodeinfo.h"

namespace dos {
class Clock;
class Dos;
}  // namespace dos

namespace door {

// The BBS texts, directories, areas, levels, port and node. sysop_name is
// first + " " + last. The names the door shows (the sysop's, the BBS's,
// the areas') have their control bytes (dos::is_control)
// as "_".
void apply_configwc(const ConfigwcValues& values, CallRecord& record);

// The caller's name (its control bytes as "_"), level, local
// display (on only for a stored 1) and time_end. `today` is the clock's date; when it is unknown,
// time_end is the stored time.
void apply_nodeinfo(const NodeInfoValues& values, const std::optional<shared::CalendarDate>& today,
                    CallRecord& record);

// Password, files used, connection text and the colour and expert switches
// with their partners. A local call (line 2 exactly "5") sets com_port 0 and
// local_display on, so it must come after apply_configwc and apply_nodeinfo.
void apply_callinfo(const CallInfoValues& values, CallRecord& record);

// The log-off time, plus 86400 when the log-off date is later than `today`
// (the caller's time ends after midnight).
double derive_time_end(std::int32_t logoff_day, std::int32_t logoff_time,
                       const shared::CalendarDate& today);

// The caller's entry (0-based index into the level tables), looking only
// at the first level_count entries: the one of the highest level number at
// or below the caller's security_level (the first of equal ones, so a
// level the table names gets its own entry); nothing when every level of
// the table is above the caller's.
std::optional<std::size_t> find_level(const CallRecord& record);

// Reads the three files through the DOS layer into `record`: CONFIGWC.BBS
// and CALLINFO.BBS from the current DOS directory (the BBS directory at
// start-up), NODEINFO.DAT from nodeinfo_dir. Nothing is read past what a
// file holds. On failure `record` may be partly filled and the error names
// the file and the fault (a missing file is DOS error 53, a short one 62).
struct HostFilesResult {
  std::string error;
  int dos_error = 0;
  bool ok() const { return error.empty(); }
};
HostFilesResult read_host_files(const dos::Dos& dos, dos::Clock& clock, CallRecord& record);

}  // namespace door
