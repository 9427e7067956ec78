#include "door/start/host_files.h"

#include "platform/dos/ascii.h"

namespace door {

// The host's names go to the caller's screen, the local one and the log:
// their terminal control bytes are shown as "_".
void apply_configwc(const ConfigwcValues& v, CallRecord& r) {
  r.sysop_first_name = dos::controls_shown_as(v.sysop_first_name);
  r.sysop_name = dos::controls_shown_as(v.sysop_first_name + " " + v.sysop_last_name);
  r.bbs_name = dos::controls_shown_as(v.bbs_name);
  r.area_files_dir = v.area_files_dir;
  r.filespec_dir = v.filespec_dir;
  r.nodeinfo_dir = v.nodeinfo_dir;
  r.area_count = v.area_count;
  r.area_names.clear();
  for (const std::string& name : v.area_names) r.area_names.push_back(dos::controls_shown_as(name));
  r.area_paths = v.area_paths;
  r.level_count = v.level_count;
  r.level_numbers = v.level_numbers;
  r.level_file_limits = v.level_file_limits;
  r.level_area_sets = v.level_area_sets;
  r.com_port = v.com_port;
  r.node_number = v.node_number;
}

double derive_time_end(std::int32_t logoff_day, std::int32_t logoff_time,
                       const shared::CalendarDate& today) {
  double time_end = logoff_time;
  // A log-off time of 1800 on a later day gives 88200, past today's last second. One day is added
  // however many days lie between.
  if (logoff_day > shared::date_to_day(today)) time_end += 86400;
  return time_end;
}

void apply_nodeinfo(const NodeInfoValues& v, const std::optional<shared::CalendarDate>& today,
                    CallRecord& r) {
  r.caller_name = dos::controls_shown_as(v.caller_name);
  r.security_level = v.security_level;
  r.time_end = today ? derive_time_end(v.logoff_day, v.logoff_time, *today) : v.logoff_time;
  r.local_display = on_off(v.local_screen == 1);
}

void apply_callinfo(const CallInfoValues& v, CallRecord& r) {
  if (v.local_mode()) {
    r.com_port = 0;
    r.local_display = on_off(true);
  }
  r.caller_password = v.password;
  r.files_used = v.files_used;
  r.connection = v.connection;
  r.colour_mode = on_off(v.colour_on());
  r.expert_mode = on_off(v.expert_on());
}

std::optional<std::size_t> find_level(const CallRecord& r) {
  std::size_t count = r.level_count > 0 ? static_cast<std::size_t>(r.level_count) : 0;
  if (count > r.level_numbers.size()) count = r.level_numbers.size();
  // The row of the highest level at or below the caller's: their own when
  // the table has it (the first of equal ones), else the one below it.
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < count; ++i) {
    if (r.level_numbers[i] <= r.security_level &&
        (!best || r.level_numbers[i] > r.level_numbers[*best]))
      best = i;
  }
  return best;
}

}  // namespace door
