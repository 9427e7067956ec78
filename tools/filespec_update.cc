/*
 * Finds the record a file name belongs to in a FILESPEC.DAT and writes that record there.
 * put_filespec_record opens and locks the file, hands it to place_record through a LockedSource,
 * and turns the record number it gets back into a byte offset with offset_of. The search, the
 * reads and the write all go through the one OpenFile that holds the lock.
 */
#include "tools/filespec_update.h"

#include <string>

#include "platform/dos/ascii.h"
#include "platform/dos/dos.h"
#include "platform/dos/open_file.h"
#include "tools/host_records.h"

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
  dos::OpenFile file(dos, dos_path, dos::OpenFile::Mode::update);
  UpdateResult result;
  if (!file.lock(patience)) return result;

  LockedSource source(file);
  result.placement = place_record(source, record.name);
  const std::size_t number = result.placement.number;

  // In a new record, zeros stand wherever put_filespec_fields sets nothing; a replaced one is read
  // in first.
  std::string bytes(fs::kRecordSize, '\0');
  if (result.placement.replaces) {
    file.read_at(offset_of(number), bytes.data(), bytes.size());
  } else if (file.length() < fs::kRecordSize) {
    // No whole header record: the host's record 1 comes first, its missing
    // part as zero bytes.
    char header[fs::kRecordSize];
    const std::size_t have = file.read_at(0, header, sizeof header);
    file.write_at(have, std::string(fs::kRecordSize - have, '\0'));
  }
  put_filespec_fields(bytes, record);
  file.write_at(offset_of(number), bytes);
  file.sync();
  file.unlock();
  result.written = true;
  return result;
}

}  // namespace bbs
