#pragma once
// What the board can tell of an archive in an area's folder before it
// offers it to callers: whether the file is what its extension says, from
// its headers alone (a ZIP's directory, an ARC's or LZH's member headers;
// no member is decoded), and the archive's FILE_ID.DIZ, the description
// that uploads of the era carried inside, taken out by the project's own
// archiver stand-in within bounds of size and time.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace bbs {

// The most of a FILE_ID.DIZ that is read (the convention is ten lines of 45
// characters), and how long its extraction may take.
inline constexpr std::uint64_t kMaxFileIdBytes = 16 * 1024;
inline constexpr std::chrono::seconds kFileIdPatience{10};

struct ArchiveProbe {
  // Why the file is not the archive its extension says ("" when it is):
  // "it is not a ZIP archive (no ZIP directory at its end)".
  std::string trouble;
  // It holds a FILE_ID.DIZ (the first member shown by that name, not
  // encrypted), of this length.
  bool has_file_id = false;
  std::uint64_t file_id_length = 0;
};

// The archive at `host_path`, by its extension: .ZIP, .ARC and .PAK, .ICE
// (LZH).
ArchiveProbe probe_archive(const std::string& host_path);

// The archive's FILE_ID.DIZ as the stand-in in `bin_dir` (pkunzip, pak or
// ice, by the extension) extracts it into a folder of its own, at most
// kMaxFileIdBytes of it; a stand-in that outlasts `patience` is stopped,
// with what it started. Nothing, and why in `trouble`, when none came.
std::optional<std::string> extract_file_id(const std::string& bin_dir, const std::string& host_path,
                                           std::string& trouble,
                                           std::chrono::milliseconds patience = kFileIdPatience);

}  // namespace bbs
