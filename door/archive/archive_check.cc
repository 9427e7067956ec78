#include "door/archive/archive_check.h"

#include <string>

#include "door/archive/listing.h"
#include "door/terminal/terminal.h"

namespace door {

void check_archive(Call& call) {
  Terminal& t = call.term;
  CallRecord& r = call.record;
  ListingResult result = ListingResult::kNotAvailable;
  std::string problem;
  call.guard.run(Step::list_archive,
                 [&] { result = parse_listing(r, call.members, call.dos, call.runner, &problem); });
  t.new_line();
  if (result == ListingResult::kCutShort) {
    // The log says why before the call's end says that it cannot be shown;
    // a log on the same full disk takes the end's line or nothing.
    try {
      if (call.log.is_open()) {
        call.log.line(call.clock.time_text().substr(0, 5) + " The listing of " + r.archive_name +
                      " was cut short: " + problem);
      }
    } catch (const dos::DosError&) {
    }
    end_call(ExitReason::cannot_show, r);
  }
  if (result == ListingResult::kNotAvailable) end_call(ExitReason::not_available, r);
  if (result == ListingResult::kNotArchive) end_call(ExitReason::not_archive, r);
  call.guard.run(Step::status_line, [&] {
    t.draw_status_line();
    if (!r.local_display.value) t.local_status_screen();
  });
  call.guard.run(Step::myfile_state, [&] {
    if (!r.personal_on) {
      r.myfile_state = MyfileState::closed_for_call;
    } else if (call.members.member_count - 1 == 1) {
      if (r.myfile_state != MyfileState::closed_for_call)
        r.myfile_state = MyfileState::closed_for_archive;
    } else {
      call.transferred_flags.assign(static_cast<std::size_t>(call.members.member_count) + 1, false);
    }
  });
  // Only the start-up listing gives the personal archive its type.
  r.myfile_typed = true;
}

}  // namespace door
