#include "tools/filespec_update.h"

#include <string>

#include "platform/dos/ascii.h"
#include "platform/dos/dos.h"
#include "platform/dos/open_file.h"
#include "shared/host_records.h"
#include "tools/filespec_lock.h"

namespace bbs {

namespace {

namespace fs = door::filespec;

// The locked file read from its start, without opening it again.
class LockedSource : public door::ByteSource {
 public:
  explicit LockedSource(const dos::OpenFile& file) : file_(file) {}
  std::size_t read(char* into, std::size_t size) override {
    const std::size_t n = file_.read_at(offset_, into, size);
    offset_ += n;
    return n;
  }

 private:
  const dos::OpenFile& file_;
  std::uint64_t offset_ = 0;
};

std::uint64_t offset_of(std::size_t number) {
  // Records count from 1: record 1 is at offset 0, record 3 at twice the record size. A number of
  // 0 would wrap around.
  return static_cast<std::uint64_t>(number - 1) * fs::kRecordSize;
}

// After a failed write (a full disk takes part of a record): the replaced
// record's bytes back and the file cut to its length before, so that no
// torn record stays. Best effort: the failure that led here is the one told.
void put_back(dos::OpenFile& file, std::uint64_t length, std::uint64_t offset,
              const std::string& before) {
  try {
    if (!before.empty()) file.write_at(offset, before);
    file.truncate(length);
    file.sync();
  } catch (const dos::DosError&) {
  }
}

}  // namespace

Placement place_record(door::ByteSource& filespec, std::string_view name) {
  door::FilespecReader reader(filespec);
  // With no file record in the source this stays 1, and the new record becomes 2.
  std::size_t last = fs::kFirstFileRecord - 1;
  while (auto raw = reader.next()) {
    if (dos::same_ignoring_case(shared::get_text(raw->bytes, fs::kName), name)) {
      return {raw->number, true};
    }
    last = raw->number;
  }
  return {last + 1, false};
}

UpdateResult put_filespec_record(const dos::Dos& dos, std::string_view dos_path,
                                 const door::FilespecRecord& record,
                                 std::chrono::milliseconds patience) {
  UpdateResult result;
  std::optional<dos::OpenFile> file = lock_filespec(dos, dos_path, patience);
  if (!file) return result;

  LockedSource source(*file);
  result.placement = place_record(source, record.name);
  const std::uint64_t offset = offset_of(result.placement.number);
  const std::uint64_t length = file->length();

  std::string bytes(fs::kRecordSize, '\0');
  if (result.placement.replaces) file->read_at(offset, bytes.data(), bytes.size());
  const std::string before = result.placement.replaces ? bytes : std::string();
  put_filespec_fields(bytes, record);
  try {
    // No whole header record: the host's record 1 comes first, its missing
    // part as zero bytes.
    if (length < fs::kRecordSize)
      file->write_at(length, std::string(fs::kRecordSize - length, '\0'));
    file->write_at(offset, bytes);
    file->sync();
  } catch (const dos::DosError&) {
    put_back(*file, length, offset, before);
    throw;
  }
  file->unlock();
  result.written = true;
  return result;
}

}  // namespace bbs
