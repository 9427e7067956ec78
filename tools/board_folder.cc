/*
 * Lists one area's folder through the DOS layer and gathers what update_filebase needs to know of
 * each file. read_area_folder takes the listing, reads FILES.BBS once for the whole folder, then
 * stats each file and probes the archives. A description comes from FILES.BBS or, failing that,
 * from the archive's FILE_ID.DIZ, and is cleaned either way. Trouble with one file does not stop
 * the others.
 */
#include "tools/board_folder.h"

#include <sys/stat.h>

#include <ctime>

#include "platform/dos/dos.h"
#include "shared/day_count.h"
#include "tools/archive_probe.h"
#include "tools/board_description.h"
#include "tools/files_bbs.h"
#include "tools/host_node.h"

namespace bbs {

namespace {

// The most of a FILES.BBS that is read: thousands of entries.
constexpr std::size_t kFilesBbsLimit = 1 << 20;

// The day is that of the host's local time zone. tm_year counts from 1900 and tm_mon from 0, hence
// the additions.
std::int32_t day_of(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<std::int32_t>(
      shared::date_to_day({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}));
}

std::vector<FilesBbsEntry> files_bbs_of(const dos::Dos& dos, const AreaFolderPlace& place,
                                        const std::vector<dos::Dos::FolderFile>& files) {
  for (const dos::Dos::FolderFile& f : files) {
    if (f.dos_name != kFilesBbsName) continue;
    try {
      return parse_files_bbs(dos.read_file(place.dos_dir + kFilesBbsName, kFilesBbsLimit));
    } catch (const dos::DosError&) {
      // An unreadable FILES.BBS counts as none, so descriptions then come from the archives
      // themselves.
      return {};
    }
  }
  return {};
}

// The archive's own FILE_ID.DIZ, cleaned; "" (told) when it has none that
// can be read.
std::string file_id_description(const ArchiveProbe& probe, const std::string& host,
                                const std::string& bin_dir, const std::string& where,
                                std::vector<std::string>& notes) {
  if (!probe.has_file_id) return {};
  // The length comes from the probe, so an oversized text is turned down before anything is
  // extracted.
  if (probe.file_id_length > kMaxFileIdBytes) {
    notes.push_back(where + "its FILE_ID.DIZ (" + std::to_string(probe.file_id_length) +
                    " bytes) is over " + std::to_string(kMaxFileIdBytes) + " bytes: not read");
    return {};
  }
  std::string trouble;
  const std::optional<std::string> text = extract_file_id(bin_dir, host, trouble);
  if (!text) {
    notes.push_back(where + "its FILE_ID.DIZ was not read: " + trouble);
    return {};
  }
  return clean_description(*text);
}

}  // namespace

std::vector<FoundFile> read_area_folder(const dos::Dos& dos, const AreaFolderPlace& place,
                                        const std::string& bin_dir,
                                        std::vector<std::string>& notes) {
  std::vector<dos::Dos::FolderFile> files;
  std::string host_dir;
  try {
    files = dos.list_files(place.dos_dir + "*.*");
    // The host path is needed because stat and the probe work on host files, not on DOS names.
    host_dir = dos.resolve(place.dos_dir);
  } catch (const dos::DosError&) {
    return {};
  }
  const std::vector<FilesBbsEntry> files_bbs = files_bbs_of(dos, place, files);
  std::vector<FoundFile> found;
  for (const dos::Dos::FolderFile& f : files) {
    const std::string host = host_dir + "/" + f.host_name;
    struct stat st {};
    // Leaves out directories and files that cannot be examined, such as one deleted since the
    // listing.
    if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    FoundFile file{f.host_name, st.st_size, day_of(st.st_mtime), f.dos_name, {}, {}};
    // A personal archive skips the probe but stays in the list, where update_filebase notes why it
    // is not indexed.
    if (is_archive_name(f.host_name) && !(place.personal && is_personal_archive_name(f.dos_name))) {
      const ArchiveProbe probe = probe_archive(host);
      file.trouble = probe.trouble;
      const std::string where = "area " + std::string(1, place.area) + ": " + f.host_name + ": ";
      // An archive with trouble gets no record, so no description is looked for.
      if (file.trouble.empty()) {
        // An entry in FILES.BBS wins, and the archive's FILE_ID.DIZ is then not extracted.
        if (auto listed = files_bbs_description(files_bbs, f.host_name, f.dos_name))
          file.description = clean_description(*listed);
        else
          file.description = file_id_description(probe, host, bin_dir, where, notes);
      }
    }
    // Files that are not archives are passed on too; update_filebase sorts them out by name.
    found.push_back(std::move(file));
  }
  return found;
}

}  // namespace bbs
