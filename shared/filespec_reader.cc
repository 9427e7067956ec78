/*
 * Feeds FILESPEC.DAT through one fixed buffer and prepares the key for comparing record names. A
 * source may hand over its bytes in pieces of any size; refill() joins them into whole records,
 * and next() calls it only when less than one record is left.
 */
#include "shared/filespec_reader.h"

#include <algorithm>

#include "platform/dos/dos.h"
#include "platform/dos/open_file.h"
#include "platform/dos/wipe.h"

namespace door {

std::size_t MemorySource::read(char* into, std::size_t size) {
  const std::size_t n = std::min({size, piece_, bytes_.size()});
  std::copy_n(bytes_.data(), n, into);
  bytes_.remove_prefix(n);
  return n;
}

FilespecFile::FilespecFile(const dos::Dos& dos, std::string_view dos_path)
    : file_(std::make_unique<dos::OpenFile>(dos, dos_path, dos::OpenFile::Mode::read_shared)) {}

FilespecFile::~FilespecFile() = default;

std::size_t FilespecFile::read(char* into, std::size_t size) { return file_->read(into, size); }

std::string filespec_path(std::string_view filespec_dir) {
  return std::string(filespec_dir) + filespec::kFileName;
}

NameMatcher::NameMatcher(std::string_view name) {
  fits_ = name.size() <= filespec::kName.capacity();
  if (!fits_) name = {};
  key_[0] = static_cast<char>(name.size());
  std::copy(name.begin(), name.end(), key_ + 1);
  key_size_ = name.size() + 1;
  const std::size_t head_bytes = std::min(key_size_, sizeof head_);
  tail_ = key_size_ - head_bytes;
  std::memcpy(&head_, key_, sizeof head_);
  // A full 8-byte head is a case of its own, as shifting a 64-bit word by 64 is undefined. "A.ZIP"
  // has a 6-byte key and a 48-bit mask; a 12-character name has 13 key bytes, 5 of them in tail_.
  mask_ =
      head_bytes == sizeof mask_ ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * head_bytes)) - 1;
  head_ &= mask_;
  if (!fits_) {
    // No record can hold the name: nothing may ever match.
    mask_ = 0;
    head_ = 1;
  }
}

FilespecReader::FilespecReader(ByteSource& source)
    : source_(source), buffer_(new char[kBufferRecords * filespec::kRecordSize]) {}

FilespecReader::~FilespecReader() { dos::wipe_bytes(buffer_.get(), used_); }

bool FilespecReader::refill() {
  constexpr std::size_t kSize = kBufferRecords * filespec::kRecordSize;
  for (;;) {
    if (!skipped_header_ && end_ - pos_ >= filespec::kRecordSize) {
      pos_ += filespec::kRecordSize;  // record 1
      number_ = filespec::kFirstFileRecord;
      skipped_header_ = true;
    }
    if (skipped_header_ && end_ - pos_ >= filespec::kRecordSize) return true;
    if (at_end_) return false;
    // Less than one record is left here, so the read below always has room and 0 can only mean the
    // end.
    std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    const std::size_t n = source_.read(buffer_.get() + end_, kSize - end_);
    if (n == 0) at_end_ = true;
    end_ += n;
    // Moving data to the front lowers end_ but leaves old bytes behind it, so the destructor wipes
    // up to this high mark.
    used_ = std::max(used_, end_);
  }
}

}  // namespace door
