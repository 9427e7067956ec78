/*
 * Turns the first record of CONFIGWC.BBS into plain values. The length is checked once at the
 * start, then each value is taken from its fixed place in the layout header. Both counts are read
 * ahead of their tables, because they decide how many slots are copied.
 */
#include "shared/configwc.h"

#include "platform/dos/dos.h"
#include "shared/configwc_layout.h"

namespace door {

namespace cw = shared::configwc;

shared::Decoded<ConfigwcValues> decode_configwc(std::string_view bytes) {
  if (bytes.size() < cw::kRecordSize) {
    return shared::decode_failure<ConfigwcValues>(
        std::string(cw::kFileName) + ": " + std::to_string(bytes.size()) +
            " bytes, shorter than its record of " + std::to_string(cw::kRecordSize) + " bytes",
        dos::kInputPastEnd);
  }
  const std::string_view rec = bytes.substr(0, cw::kRecordSize);
  shared::Decoded<ConfigwcValues> result;
  ConfigwcValues& v = result.value;
  v.sysop_first_name = shared::get_text(rec, cw::kSysopFirstName);
  v.sysop_last_name = shared::get_text(rec, cw::kSysopLastName);
  v.bbs_name = shared::get_text(rec, cw::kBbsName);
  v.area_files_dir = shared::get_text(rec, cw::kAreaFilesDir);
  v.filespec_dir = shared::get_text(rec, cw::kFilespecDir);
  v.nodeinfo_dir = shared::get_text(rec, cw::kNodeinfoDir);

  // Clamped before the loop so that no slot past the table is read: a stored 30 gives 26 areas, -1
  // gives none.
  const std::size_t areas =
      shared::clamp_count(shared::get_int(rec, cw::kAreaCount), cw::kMaxAreas);
  v.area_count = static_cast<int>(areas);
  for (std::size_t i = 1; i <= areas; ++i) {
    // Slots count from 1 and the vectors from 0, so slot 1, area A, lands at index 0.
    v.area_names.push_back(shared::get_text(rec, cw::kAreaNames.slot(i)));
    v.area_paths.push_back(shared::get_text(rec, cw::kAreaPaths.slot(i)));
  }

  const std::size_t levels =
      shared::clamp_count(shared::get_int(rec, cw::kLevelCount), cw::kMaxLevels);
  v.level_count = static_cast<int>(levels);
  for (std::size_t i = 1; i <= levels; ++i) {
    // One push to each table per pass keeps a level's three values at the same index.
    v.level_file_limits.push_back(shared::get_int(rec, cw::kLevelFileLimits.slot(i)));
    v.level_numbers.push_back(shared::get_int(rec, cw::kLevelNumbers.slot(i)));
    v.level_area_sets.push_back(shared::get_text(rec, cw::kLevelAreaSets.slot(i)));
  }

  v.com_port = shared::get_int(rec, cw::kComPort);
  v.node_number = shared::get_int(rec, cw::kNodeNumber);
  return result;
}

}  // namespace door
