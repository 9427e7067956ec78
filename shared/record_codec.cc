/*
 * Reads and writes single fields of fixed-size records held in memory. The readers limit
 * themselves to the bytes present, and the writers first grow the record to the field's end, so
 * neither needs a full-sized record.
 */
#include "shared/record_codec.h"

#include <algorithm>

namespace shared {

namespace {

void ensure_size(std::string& record, std::size_t end) {
  if (record.size() < end) record.resize(end, '\0');
}

}  // namespace

std::string_view text_view(std::string_view record, TextField field) {
  // A width of 0 must stop here, since capacity() would wrap to a huge number.
  if (field.offset >= record.size() || field.width == 0) return {};
  std::size_t length = static_cast<unsigned char>(record[field.offset]);
  length = std::min(length, field.capacity());
  std::size_t start = field.offset + 1;
  if (start >= record.size()) return {};
  // In a record of 10 bytes, a text at offset 4 starts at 5 and gives at most 5 characters.
  length = std::min(length, record.size() - start);
  return record.substr(start, length);
}

std::string get_text(std::string_view record, TextField field) {
  return std::string(text_view(record, field));
}

std::int32_t get_int(std::string_view record, IntField field) {
  std::uint32_t raw = 0;
  for (std::size_t i = 0; i < field.width && i < 4; ++i) {
    std::size_t at = field.offset + i;
    std::uint32_t byte = at < record.size() ? static_cast<unsigned char>(record[at]) : 0;
    raw |= byte << (8 * i);
  }
  switch (field.width) {
    case 1:
      return static_cast<std::int32_t>(raw & 0xFF);
    case 2:
      // Going through int16_t carries the sign: the bytes FE FF give 0xFFFE, which is -2.
      return static_cast<std::int16_t>(static_cast<std::uint16_t>(raw & 0xFFFF));
    default:
      return static_cast<std::int32_t>(raw);
  }
}

void put_text(std::string& record, TextField field, std::string_view text) {
  if (field.width == 0) return;
  ensure_size(record, field.end());
  std::size_t length = std::min(text.size(), field.capacity());
  // One byte holds the length, so a capacity must not exceed 255.
  record[field.offset] = static_cast<char>(length);
  std::copy_n(text.begin(), length, record.begin() + static_cast<std::ptrdiff_t>(field.offset + 1));
  // Clears what a longer earlier text left behind in the field.
  std::fill(record.begin() + static_cast<std::ptrdiff_t>(field.offset + 1 + length),
            record.begin() + static_cast<std::ptrdiff_t>(field.end()), '\0');
}

void put_int(std::string& record, IntField field, std::int64_t value) {
  ensure_size(record, field.end());
  auto raw = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < field.width; ++i) {
    // Low byte first: 1234 is 0x04D2 and is stored as D2 04, then zeros.
    record[field.offset + i] = static_cast<char>((raw >> (8 * i)) & 0xFF);
  }
}

std::size_t clamp_count(std::int32_t count, std::size_t slots) {
  // Negative counts must go before the cast, which would make -1 huge and yield slots instead of
  // 0.
  if (count <= 0) return 0;
  return std::min(static_cast<std::size_t>(count), slots);
}

}  // namespace shared
