#pragma once
// FILESPEC.DAT, the host's file database: one record of 178 bytes per file,
// numbered from 1 (record 1 is the host's own and holds no file). The
// layout is written down only here; the BBS builder writes through it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shared/record_codec.h"

namespace door {

namespace filespec {
inline constexpr const char* kFileName = "FILESPEC.DAT";
inline constexpr std::size_t kRecordSize = 178;
inline constexpr std::size_t kFirstFileRecord = 2;
inline constexpr shared::TextField kName{4, 13};
inline constexpr shared::TextField kPassword{17, 15};
inline constexpr shared::IntField kDate{32, 4};  // day count, day 0 = 1 January 1600
inline constexpr shared::TextField kDescription1{48, 41};
inline constexpr shared::TextField kDescription2{89, 41};
inline constexpr shared::TextField kUploader{130, 38};
inline constexpr shared::IntField kArea{168, 1};  // the area letter's character code
inline constexpr shared::IntField kDownloads{169, 4};
inline constexpr shared::IntField kSize{173, 4};
inline constexpr shared::IntField kStatus{177, 1};
static_assert(kStatus.end() == kRecordSize);

// File status values; any other value means password protected.
inline constexpr int kStatusFree = 0;
inline constexpr int kStatusNotAvailable = 2;
inline constexpr int kStatusPassword = 1;  // the value the BBS builder writes for it
}  // namespace filespec

struct FilespecRecord {
  std::string name;      // up to 12 characters
  std::string password;  // up to 14 characters
  std::int32_t date = 0;
  std::string description1;
  std::string description2;
  std::string uploader;
  char area = 'A';
  std::int32_t downloads = 0;
  std::int32_t size = 0;
  int status = filespec::kStatusFree;
};

// Decodes one record's bytes (fewer than 178 decode as far as they go).
FilespecRecord decode_filespec_record(std::string_view record);
// The same into `out`, each text copied straight from the bytes into its
// field: no temporary is left holding the password.
void decode_filespec_record(std::string_view record, FilespecRecord& out);

// The number of whole records in a file's bytes.
std::size_t filespec_record_count(std::string_view bytes);

// Record n (from 1) of a file's bytes; nothing when the file has no whole
// record n.
std::optional<FilespecRecord> read_filespec_record(std::string_view bytes, std::size_t n);

}  // namespace door
