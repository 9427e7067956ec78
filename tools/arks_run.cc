#include "tools/arks_run.h"

#include <cstdint>
#include <limits>
#include <ostream>

#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "shared/day_count.h"
#include "tools/arks_handoff.h"
#include "tools/filespec_update.h"

namespace bbs {

namespace {

int fail(std::ostream& errors, const std::string& what) {
  errors << "arks: " << what << "\n";
  return kArksFailed;
}

}  // namespace

int run_arks(dos::Dos& dos, dos::Clock& clock, const std::string& handoff_path,
             std::ostream& errors, std::chrono::milliseconds patience) {
  constexpr const char* kUntouched = "; FILESPEC.DAT not touched";
  std::string text;
  try {
    // One byte more than a hand-off may hold, so that a longer file is told.
    text = dos.read_file(handoff_path, kMaxHandoffBytes + 1);
  } catch (const dos::DosError& e) {
    return fail(errors, std::string(e.what()) + kUntouched);
  }
  const shared::Decoded<Handoff> handoff = parse_handoff(text);
  if (!handoff.ok()) return fail(errors, handoff.error + kUntouched);
  const Handoff& h = handoff.value;
  // Read, the caller's password has no more business on the disk: gone now,
  // it cannot outlast the call if the door is killed while this run waits.
  try {
    dos.remove_file(handoff_path);
  } catch (const dos::DosError&) {
    // The door deletes it afterwards too.
  }

  const auto today = shared::parse_date(clock.date_text());
  if (!today)
    return fail(errors, "the clock's date " + clock.date_text() + " is no date" + kUntouched);

  std::optional<std::uintmax_t> size;
  try {
    size = dos.file_length(h.archive_path);
  } catch (const dos::DosError& e) {
    return fail(errors, std::string(e.what()) + kUntouched);
  }
  if (!size)
    return fail(errors, "the personal archive " + h.archive_path + " is not there" + kUntouched);
  if (*size > static_cast<std::uintmax_t>(std::numeric_limits<std::int32_t>::max())) {
    return fail(errors, "the personal archive " + h.archive_path + " is " + std::to_string(*size) +
                            " bytes, more than a FILESPEC.DAT record can give" + kUntouched);
  }

  const door::FilespecRecord record = personal_record(
      h, static_cast<std::int32_t>(*size), static_cast<std::int32_t>(shared::date_to_day(*today)));
  try {
    const UpdateResult result = put_filespec_record(dos, h.filespec_path, record, patience);
    if (!result.written) {
      return fail(errors, h.filespec_path + " stayed locked by another program for " +
                              std::to_string(patience.count() / 1000) + " s; nothing written");
    }
  } catch (const dos::DosError& e) {
    return fail(errors,
                std::string(e.what()) + "; " + record.name + " is not offered for download");
  }
  return kArksDone;
}

}  // namespace bbs
