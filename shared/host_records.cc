/*
 * Builds the host's files in memory from a Bbs description and returns them as strings or lines;
 * nothing here touches a disk. The binary records start as zero bytes of full size, and the
 * put_text and put_int calls then place each value at its layout offset, so bytes without a field
 * stay zero. CALLINFO is text instead: callinfo_lines makes the lines and join_crlf turns them
 * into the file's bytes. FILESPEC.DAT is put together from single records behind an empty header.
 */
#include "shared/host_records.h"

#include <algorithm>

#include "shared/callinfo.h"
#include "shared/configwc_layout.h"
#include "shared/nodeinfo.h"

namespace bbs {

namespace cw = shared::configwc;

std::string encode_configwc(const Bbs& bbs) {
  std::string rec(cw::kRecordSize, '\0');
  shared::put_text(rec, cw::kSysopFirstName, bbs.sysop_first_name);
  shared::put_text(rec, cw::kSysopLastName, bbs.sysop_last_name);
  shared::put_text(rec, cw::kBbsName, bbs.bbs_name);
  shared::put_text(rec, cw::kAreaFilesDir, bbs.area_files_dir);
  shared::put_text(rec, cw::kFilespecDir, bbs.filespec_dir);
  shared::put_text(rec, cw::kNodeinfoDir, bbs.nodeinfo_dir);

  // The count is limited before it is stored, so the number in the record matches the slots that
  // are filled. With 30 areas and room for 26, 26 is written and the last 4 are dropped.
  const std::size_t areas = std::min(bbs.areas.size(), cw::kMaxAreas);
  shared::put_int(rec, cw::kAreaCount, static_cast<std::int64_t>(areas));
  // Slots count from 1 and the vector from 0, hence i - 1; slot(0) would land before the table.
  for (std::size_t i = 1; i <= areas; ++i) {
    shared::put_text(rec, cw::kAreaNames.slot(i), bbs.areas[i - 1].name);
    shared::put_text(rec, cw::kAreaPaths.slot(i), bbs.areas[i - 1].path);
  }

  // Each level is spread over three parallel tables, and the same slot number ties its number,
  // file limit and area set together.
  const std::size_t levels = std::min(bbs.levels.size(), cw::kMaxLevels);
  shared::put_int(rec, cw::kLevelCount, static_cast<std::int64_t>(levels));
  for (std::size_t i = 1; i <= levels; ++i) {
    const Level& level = bbs.levels[i - 1];
    shared::put_int(rec, cw::kLevelNumbers.slot(i), level.number);
    shared::put_int(rec, cw::kLevelFileLimits.slot(i), level.file_limit);
    shared::put_text(rec, cw::kLevelAreaSets.slot(i), level.areas);
  }

  shared::put_int(rec, cw::kComPort, bbs.com_port);
  shared::put_int(rec, cw::kNodeNumber, bbs.node_number);
  return rec;
}

// Builds the file just long enough to end with the caller's own record. Node 3 is record 4, so the
// result has 4 * 172 = 688 bytes and the caller's record starts at byte 516.
std::string encode_nodeinfo(const Bbs& bbs) {
  namespace ni = door::nodeinfo;
  // A negative node number is taken as node 0, so there is at least one record and records - 1
  // below cannot wrap.
  const std::size_t records = ni::record_of_node(std::max(bbs.node_number, 0));
  std::string bytes(records * ni::kRecordSize, '\0');
  std::string rec(ni::kRecordSize, '\0');
  const Caller& c = bbs.caller;
  shared::put_text(rec, ni::kCallerName, c.name);
  shared::put_int(rec, ni::kLogoffDay, c.logoff_day);
  shared::put_int(rec, ni::kLogoffTime, c.logoff_time);
  shared::put_int(rec, ni::kSecurityLevel, c.security_level);
  shared::put_int(rec, ni::kLocalScreen, c.local_screen);
  // rec has exactly the size of the range it replaces, so the file's length does not change.
  bytes.replace((records - 1) * ni::kRecordSize, ni::kRecordSize, rec);
  return bytes;
}

std::vector<std::string> callinfo_lines(const Bbs& bbs) {
  namespace ci = door::callinfo;
  const Caller& c = bbs.caller;
  // The host's own lines: what a caller's file of this kind holds around the
  // door's values. The door reads none of them.
  std::vector<std::string> lines = {
      c.name,                            // 1 the caller's name
      "",                                // 2 (set below)
      c.local_call ? "0" : "2400",       // 3 line speed
      std::to_string(bbs.com_port),      // 4 port
      "ANYTOWN ST",                      // 5 city
      "",                                // 6
      "",                                // 7
      std::to_string(c.security_level),  // 8 level
      "12",                              // 9 times on
      "01-01-91",                        // 10 last call
      "3600",                            // 11 seconds on
      "60",                              // 12 minutes on
      "",                                // 13
      "0",                               // 14 kilobytes downloaded
      "0",                               // 15 uploads
      "0",                               // 16 kilobytes uploaded
      "60",                              // 17 daily minutes
      "555-0000",                        // 18 caller's phone
      "",                                // 19
      "24",                              // 20 screen lines
      "ANSI",                            // 21 terminal
  };
  lines.resize(35, "0");
  // The ci constants are line numbers counted from 1, hence the - 1. These values replace whatever
  // filler the list put on the same line.
  lines[ci::kLineLocal - 1] = c.local_call ? ci::kLocalValue : "3";
  lines[ci::kLineColour - 1] = c.colour ? ci::kColourValue : "MONO";
  lines[ci::kLinePassword - 1] = c.password;
  lines[ci::kLineFilesUsed - 1] = std::to_string(c.files_used);
  lines[ci::kLineExpert - 1] = c.expert ? ci::kExpertValue : "NOVICE";
  lines[ci::kLineConnection - 1] = c.connection;
  return lines;
}

// The last line gets its CR LF too, an empty line becomes a bare CR LF, and an empty list gives an
// empty string.
std::string join_crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

std::string encode_filespec_record(const door::FilespecRecord& r) {
  std::string rec(door::filespec::kRecordSize, '\0');
  put_filespec_fields(rec, r);
  return rec;
}

// Overwrites the fields of an existing record in place. Bytes 0 to 3 and 36 to 47 belong to no
// field and are kept, as is anything past byte 177. Within a text field nothing old remains,
// because put_text zeroes the rest of the field.
void put_filespec_fields(std::string& rec, const door::FilespecRecord& r) {
  namespace fs = door::filespec;
  if (rec.size() < fs::kRecordSize) rec.resize(fs::kRecordSize, '\0');
  shared::put_text(rec, fs::kName, r.name);
  shared::put_text(rec, fs::kPassword, r.password);
  shared::put_int(rec, fs::kDate, r.date);
  shared::put_text(rec, fs::kDescription1, r.description1);
  shared::put_text(rec, fs::kDescription2, r.description2);
  shared::put_text(rec, fs::kUploader, r.uploader);
  // The cast passes the letter as a code from 0 to 255 even where char is signed.
  shared::put_int(rec, fs::kArea, static_cast<unsigned char>(r.area));
  shared::put_int(rec, fs::kDownloads, r.downloads);
  shared::put_int(rec, fs::kSize, r.size);
  // The field is one byte wide, so only a status from 0 to 255 reads back unchanged.
  shared::put_int(rec, fs::kStatus, r.status);
}

// files[i] becomes record i + 2, and an empty list still gives the 178-byte header.
std::string encode_filespec(const std::vector<door::FilespecRecord>& files) {
  // Record 1 is the host's own; it names no file.
  std::string out(door::filespec::kRecordSize, '\0');
  for (const door::FilespecRecord& r : files) out += encode_filespec_record(r);
  return out;
}

shared::ArkscopeConfig arkscope_config(const Bbs& bbs) {
  // The values are matched by position, so their order must follow shared::ArkscopeConfig.
  return {bbs.bbs_phone, bbs.bbs_dir, bbs.work_path, bbs.myfile_path, bbs.myfile_area};
}

}  // namespace bbs
