/*
 * Turns the bytes of FILESPEC.DAT into FilespecRecord values. read_filespec_record checks the
 * record number, cuts out that record's bytes and hands them to the decoder, which finds each
 * field through the layout constants.
 */
#include "shared/filespec_record.h"

namespace door {

FilespecRecord decode_filespec_record(std::string_view rec) {
  FilespecRecord r;
  decode_filespec_record(rec, r);
  return r;
}

// Every field of r is overwritten, so a reused record keeps nothing from an earlier decode.
void decode_filespec_record(std::string_view rec, FilespecRecord& r) {
  r.name.assign(shared::text_view(rec, filespec::kName));
  r.password.assign(shared::text_view(rec, filespec::kPassword));
  r.date = shared::get_int(rec, filespec::kDate);
  r.description1.assign(shared::text_view(rec, filespec::kDescription1));
  r.description2.assign(shared::text_view(rec, filespec::kDescription2));
  r.uploader.assign(shared::text_view(rec, filespec::kUploader));
  r.area = static_cast<char>(shared::get_int(rec, filespec::kArea));
  r.downloads = shared::get_int(rec, filespec::kDownloads);
  r.size = shared::get_int(rec, filespec::kSize);
  r.status = shared::get_int(rec, filespec::kStatus);
}

std::size_t filespec_record_count(std::string_view bytes) {
  return bytes.size() / filespec::kRecordSize;
}

std::optional<FilespecRecord> read_filespec_record(std::string_view bytes, std::size_t n) {
  // Testing n < 1 first keeps n - 1 below from wrapping; record 3 starts at byte 2 * 178 = 356.
  if (n < 1 || n > filespec_record_count(bytes)) return std::nullopt;
  return decode_filespec_record(
      bytes.substr((n - 1) * filespec::kRecordSize, filespec::kRecordSize));
}

}  // namespace door
