/*
 * Rebuilds FILESPEC.DAT from its old bytes and the files found in the area folders. archives_of
 * first turns the folders into an ordered list of wanted records; update_filebase then matches
 * that list against the old records, reuses the board's free ones, appends the rest and trims or
 * blanks what is left over. Ownership is decided by the uploader field alone, so a record with
 * another uploader is copied through untouched. The passes must run in this order, as each relies
 * on what the one before marked as placed, spare or unused.
 */
#include "tools/board_filebase.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <tuple>

#include "platform/dos/ascii.h"
#include "shared/bbs_model.h"
#include "shared/filespec_record.h"
#include "shared/host_records.h"
#include "tools/board_description.h"
#include "tools/host_node.h"

namespace bbs {

namespace {

namespace fs = door::filespec;
using dos::ascii_upper;

// A record's area and file name in capitals: one DOS file.
using FileKey = std::pair<char, std::string>;

struct Archive {
  door::FilespecRecord record;
  std::string host_name;  // as the folder has it
  // Set once the archive needs no further record: it has one of the board's, or someone else's
  // record names it.
  bool placed = false;
};

std::string dos_name_of(const FoundFile& f) {
  return f.dos_name.empty() ? ascii_upper(f.name) : f.dos_name;
}

door::FilespecRecord board_record(char area, const FoundFile& f) {
  door::FilespecRecord r;
  r.name = dos_name_of(f);
  std::tie(r.description1, r.description2) = record_descriptions(f.name, r.name, f.description);
  r.area = area;
  r.date = f.day;
  // The record's size field has 32 bits; a larger file is given as 2147483647 instead of wrapping
  // to a wrong or negative size.
  r.size = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(f.size, 0, std::numeric_limits<std::int32_t>::max()));
  r.uploader = kBoardUploader;
  return r;
}

// The archives of every area, each area's in name order, one per DOS name.
std::vector<Archive> archives_of(const std::vector<AreaFolder>& areas,
                                 std::vector<std::string>& notes) {
  std::vector<Archive> out;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const char area = area_letter(i);
    const std::string where = "area " + std::string(1, area) + ": ";
    std::vector<FoundFile> files = areas[i].files;
    // Byte order within one DOS name puts first the name the door opens.
    std::sort(files.begin(), files.end(), [](const FoundFile& a, const FoundFile& b) {
      // Sorting by DOS name first makes files that share one neighbours, which the duplicate check
      // against out.back() below depends on.
      const std::string ua = dos_name_of(a), ub = dos_name_of(b);
      return ua != ub ? ua < ub : a.name < b.name;
    });
    for (const FoundFile& f : files) {
      if (!is_archive_name(f.name)) continue;
      const std::string name = dos_name_of(f);
      if (name.size() > fs::kName.capacity()) {
        notes.push_back(where + f.name +
                        " not indexed: the name is longer than 8.3 and it has no short name");
      } else if (areas[i].personal && is_personal_archive_name(name)) {
        notes.push_back(where + f.name +
                        " not indexed: a caller's personal archive, offered by arks under its "
                        "caller's password");
      } else if (!out.empty() && out.back().record.area == area && out.back().record.name == name) {
        notes.push_back(where + f.name + " and " + out.back().host_name +
                        " are one DOS file: indexed once, as " + out.back().host_name);
      } else if (!f.trouble.empty()) {
        notes.push_back(where + f.name + " not indexed: " + f.trouble);
      } else {
        out.push_back({board_record(area, f), f.name});
      }
    }
  }
  return out;
}

// Capitals on both sides let an old record "hostfile.zip" match the folder's HOSTFILE.ZIP.
FileKey key_of(const door::FilespecRecord& r) { return {r.area, ascii_upper(r.name)}; }

door::FilespecRecord blank_record() {
  door::FilespecRecord r;
  r.area = '\0';
  // Keeping the board's uploader makes the record count as free on the next run.
  r.uploader = kBoardUploader;
  r.status = fs::kStatusNotAvailable;
  return r;
}

}  // namespace

bool is_personal_archive_name(std::string_view name) {
  const std::string upper = ascii_upper(name);
  auto digit = [&](std::size_t i) { return upper[i] >= '0' && upper[i] <= '9'; };
  // The length is tested first, so digit() never reads past the end of a short name.
  return upper.size() >= 8 && upper.starts_with("MYFILE") && digit(6) && digit(7) &&
         (upper.size() == 8 || upper[8] == '.');
}

FilebaseUpdate update_filebase(std::string_view old, const std::vector<AreaFolder>& areas) {
  FilebaseUpdate out;
  std::vector<Archive> archives = archives_of(areas, out.notes);

  std::string header(old.substr(0, std::min(old.size(), fs::kRecordSize)));
  // Fills up a short or missing record 1 with zeros; a whole one is already this long.
  header.resize(fs::kRecordSize, '\0');
  const std::size_t whole = old.size() / fs::kRecordSize;
  // With no whole record the odd bytes are the start of record 1 and were kept above, so nothing
  // is dropped.
  if (whole >= 1 && old.size() % fs::kRecordSize != 0) {
    out.notes.push_back("FILESPEC.DAT ended in a torn record of " +
                        std::to_string(old.size() % fs::kRecordSize) + " bytes: dropped");
  }
  std::vector<std::string> records;  // records 2, 3, ...
  for (std::size_t n = fs::kFirstFileRecord; n <= whole; ++n)
    records.emplace_back(old.substr((n - 1) * fs::kRecordSize, fs::kRecordSize));

  // An archive that a record not the board's names is left to that record.
  std::set<FileKey> theirs;
  // Collected over the whole file before any matching, so that a record of someone else's wins
  // even when a record of the board's for the same archive comes earlier.
  for (const std::string& bytes : records) {
    const door::FilespecRecord r = door::decode_filespec_record(bytes);
    if (r.uploader != kBoardUploader) theirs.insert(key_of(r));
  }
  // Holds pointers into `archives`, which must not grow or be reordered from here on.
  std::map<FileKey, Archive*> wanted;
  for (Archive& a : archives) {
    if (theirs.count(key_of(a.record)))
      a.placed = true;
    else
      wanted.emplace(key_of(a.record), &a);
  }

  std::vector<std::size_t> spare;  // the board's free records: indexes into `records`
  for (std::size_t i = 0; i < records.size(); ++i) {
    const door::FilespecRecord r = door::decode_filespec_record(records[i]);
    if (r.uploader != kBoardUploader) {
      ++out.kept;
      continue;
    }
    const auto it = wanted.find(key_of(r));
    // The second test catches two board records for one archive: the first keeps it, the later one
    // becomes free.
    if (it == wanted.end() || it->second->placed) {
      spare.push_back(i);
      continue;
    }
    door::FilespecRecord fresh = it->second->record;
    fresh.downloads = r.downloads;
    // Writes the fields over the old bytes, so those that no field describes survive.
    put_filespec_fields(records[i], fresh);
    it->second->placed = true;
    ++out.found;
  }

  // How many spare records are used up; they were collected in ascending order, so the lowest
  // numbers go first.
  std::size_t taken = 0;
  for (Archive& a : archives) {
    if (a.placed) continue;
    if (taken < spare.size())
      put_filespec_fields(records[spare[taken++]], a.record);
    else
      records.push_back(encode_filespec_record(a.record));
    ++out.found;
  }
  // Free records none took: cut off at the end, naming no file elsewhere.
  std::vector<bool> unused(records.size(), false);
  for (std::size_t k = taken; k < spare.size(); ++k) unused[spare[k]] = true;
  // Only a run of unused records at the very end can go. Removing one further up would shift the
  // number of every record after it.
  while (!records.empty() && unused[records.size() - 1]) {
    records.pop_back();
    unused.pop_back();
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!unused[i]) continue;
    put_filespec_fields(records[i], blank_record());
    ++out.blank;
  }

  out.bytes = header;
  for (const std::string& r : records) out.bytes += r;
  return out;
}

}  // namespace bbs
