#pragma once
// Reading FILESPEC.DAT record by record, from record 2 on, with memory that
// does not grow with the file: the records come through one fixed buffer.
// The bytes come from a ByteSource: the real file through the DOS layer, or
// bytes in memory for tests.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shared/filespec_record.h"

namespace dos {
class Dos;
class OpenFile;
}  // namespace dos

namespace door {

// Bytes read in order. read() gives at most `size` bytes, 0 at the end;
// failures are the source's own exceptions (dos::DosError for files).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t read(char* into, std::size_t size) = 0;
};

// Bytes the caller keeps alive, given out in pieces of at most `piece`
// (small pieces let tests cut records across reads).
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t piece = static_cast<std::size_t>(-1))
      : bytes_(bytes), piece_(piece == 0 ? 1 : piece) {}
  std::size_t read(char* into, std::size_t size) override;

 private:
  std::string_view bytes_;
  std::size_t piece_;
};

// FILESPEC.DAT opened through the DOS layer, read-only and shared (other
// nodes may write it meanwhile), closed when the source goes. Opening fails
// with dos::DosError: 53 when the file is missing, 76 when its directory
// is, 75 when it is no regular file.
class FilespecFile : public ByteSource {
 public:
  FilespecFile(const dos::Dos& dos, std::string_view dos_path);
  ~FilespecFile() override;
  std::size_t read(char* into, std::size_t size) override;

 private:
  std::unique_ptr<dos::OpenFile> file_;
};

// The DOS path of FILESPEC.DAT: filespec_dir with the name appended directly.
std::string filespec_path(std::string_view filespec_dir);

// One whole record: its number (from 2) and its 178 bytes, valid until the
// reader moves on.
struct RawRecord {
  std::size_t number = 0;
  std::string_view bytes;
};

// Gives the whole records of a source in order, starting at record 2
// (record 1 is the host's own and is skipped unread). A torn record at the
// end (fewer than 178 bytes) is not given.
class FilespecReader {
 public:
  explicit FilespecReader(ByteSource& source);
  // Overwrites every byte the buffer held (the records' passwords among
  // them) before it is given back.
  ~FilespecReader();
  FilespecReader(const FilespecReader&) = delete;
  FilespecReader& operator=(const FilespecReader&) = delete;

  std::optional<RawRecord> next() {
    if (end_ - pos_ < filespec::kRecordSize && !refill()) return std::nullopt;
    RawRecord r{number_++, std::string_view(buffer_.get() + pos_, filespec::kRecordSize)};
    pos_ += filespec::kRecordSize;
    return r;
  }

  // Size of the buffer: a whole number of records, about 256 KB.
  static constexpr std::size_t kBufferRecords = 1472;

 private:
  // Moves a partial record to the front and reads more; false when no
  // whole record is left.
  bool refill();

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::size_t used_ = 0;  // the most of the buffer ever filled
  std::size_t number_ = 1;
  bool skipped_header_ = false;
  bool at_end_ = false;
};

// True when a record's file name, as the decoder reads it (its length byte,
// at most 12 characters), is exactly `name`, case included. Reads only the
// name field; `record` is a whole record of 178 bytes, as the reader gives.
inline bool record_name_is(std::string_view record, std::string_view name) {
  const std::size_t at = filespec::kName.offset;
  std::size_t length = static_cast<unsigned char>(record[at]);
  if (length > filespec::kName.capacity()) length = filespec::kName.capacity();
  return length == name.size() && std::equal(name.begin(), name.end(), record.data() + at + 1);
}

// record_name_is for one name over many records, at a few instructions a
// record: the name field's first eight bytes (the length byte and up to
// seven characters) are compared as one word, the rest only when those
// agree; a length byte past the field's capacity takes the slow way. Whole
// records only, as for record_name_is.
class NameMatcher {
 public:
  explicit NameMatcher(std::string_view name);
  bool operator()(std::string_view record) const {
    const char* field = record.data() + filespec::kName.offset;
    std::uint64_t head;
    std::memcpy(&head, field, sizeof head);
    if ((head & mask_) == head_) {
      return fits_ && std::memcmp(field + sizeof head, key_ + sizeof head, tail_) == 0;
    }
    return static_cast<unsigned char>(*field) > filespec::kName.capacity() &&
           record_name_is(record, std::string_view(key_ + 1, key_size_ - 1));
  }

 private:
  char key_[filespec::kName.width + 8] = {};  // the length byte, the name, zero bytes
  std::size_t key_size_ = 0;
  std::size_t tail_ = 0;  // key bytes after the first eight
  std::uint64_t head_ = 0;
  std::uint64_t mask_ = 0;
  bool fits_ = false;  // the name can be held by the field at all
};
static_assert(filespec::kName.offset + 8 <= filespec::kRecordSize);
static_assert(std::endian::native == std::endian::little, "the word compare reads bytes in order");

}  // namespace door
