// Fuzz entry for the FILESPEC.DAT record decoder: fuzz/libfuzzer_main.cc
// makes it a libFuzzer target (fuzz_filespec), and the shared tests run it
// on its corpus (fuzz/corpus/filespec/). The whole input is the file; every
// record is read, and the ones either side of the file. Aborts on a broken
// invariant.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shared/filespec_record.h"

namespace door {

int fuzz_filespec(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const std::size_t records = filespec_record_count(file);
  if (records * filespec::kRecordSize > size) std::abort();
  if (read_filespec_record(file, 0) || read_filespec_record(file, records + 1)) std::abort();
  for (std::size_t n = 1; n <= records; ++n) {
    const std::optional<FilespecRecord> r = read_filespec_record(file, n);
    if (!r) std::abort();
    if (r->name.size() > filespec::kName.capacity() ||
        r->password.size() > filespec::kPassword.capacity() ||
        r->description1.size() > filespec::kDescription1.capacity() ||
        r->description2.size() > filespec::kDescription2.capacity() ||
        r->uploader.size() > filespec::kUploader.capacity() || r->status < 0 || r->status > 255) {
      std::abort();
    }
  }
  // A record cut short decodes too (its missing fields empty or 0).
  (void)decode_filespec_record(file.substr(records * filespec::kRecordSize));
  return 0;
}

}  // namespace door
