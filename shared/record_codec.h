#pragma once
// Fields of the host BBS's fixed-record files: counted texts (a length byte,
// then the characters, then filler), unsigned bytes and signed little-endian
// integers of 2 and 4 bytes. Every layout in the project is written as these
// field descriptions, so a reader and a writer of the same file can never
// disagree on an offset.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shared {

// A counted text occupying `width` bytes: the length byte and up to
// width - 1 characters.
struct TextField {
  std::size_t offset;
  std::size_t width;
  constexpr std::size_t end() const { return offset + width; }
  constexpr std::size_t capacity() const { return width - 1; }
};

// An integer of `width` bytes: 1 is an unsigned byte, 2 and 4 are signed
// little-endian.
struct IntField {
  std::size_t offset;
  std::size_t width;
  constexpr std::size_t end() const { return offset + width; }
};

// `slots` equal fields laid end to end; slot i counts from 1.
struct TextSlots {
  std::size_t offset;
  std::size_t slot_width;
  std::size_t slots;
  constexpr std::size_t end() const { return offset + slot_width * slots; }
  constexpr TextField slot(std::size_t i) const {
    return {offset + (i - 1) * slot_width, slot_width};
  }
};

struct IntSlots {
  std::size_t offset;
  std::size_t slot_width;
  std::size_t slots;
  constexpr std::size_t end() const { return offset + slot_width * slots; }
  constexpr IntField slot(std::size_t i) const {
    return {offset + (i - 1) * slot_width, slot_width};
  }
};

// Decoding never reads outside `record`: a field that runs past the end of
// the bytes given yields what is there (an empty text, missing integer bytes
// as 0). A length byte larger than the field gives the text up to the
// field's end.
std::string get_text(std::string_view record, TextField field);
// The same text as a view into `record`, copied nowhere (a password that
// must leave no copy behind).
std::string_view text_view(std::string_view record, TextField field);
std::int32_t get_int(std::string_view record, IntField field);

// Encoding writes inside `record` only, growing it with zero bytes when it
// is too short for the field. A text longer than the field's capacity is cut
// to it; the filler after the text is zero bytes. An integer is stored in
// the field's width (its low bytes).
void put_text(std::string& record, TextField field, std::string_view text);
void put_int(std::string& record, IntField field, std::int64_t value);

// A count read from a file, made safe to index its slots: negative counts
// are 0 and counts above the slots are the number of slots.
std::size_t clamp_count(std::int32_t count, std::size_t slots);

}  // namespace shared
