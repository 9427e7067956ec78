/*
 * Pins down how fields are laid out in a record by writing them into plain strings and reading
 * them back. Text is stored as a length byte followed by characters, and integers as little-endian
 * bytes. The cases also push lengths and offsets beyond the bytes given, then check slot offsets
 * in the configuration layout and the limiting of stored counts.
 */
#include "shared/record_codec.h"

#include <gtest/gtest.h>

#include "shared/configwc_layout.h"

namespace shared {
namespace {

TEST(RecordCodec, TextRoundTripAndCutToCapacity) {
  std::string rec(20, 'x');
  const TextField f{2, 6};
  put_text(rec, f, "AB");
  // The literal is split because A and B are hex digits and would otherwise join the \x02 escape.
  // The explicit length 6 keeps the padding NULs.
  EXPECT_EQ(rec.substr(2, 6), std::string("\x02"
                                          "AB\0\0\0",
                                          6));
  EXPECT_EQ(get_text(rec, f), "AB");
  // One of the six bytes holds the length, so five characters fit: bytes 2 to 7 are written.
  put_text(rec, f, "TOOLONGTEXT");
  EXPECT_EQ(get_text(rec, f), "TOOLO");
  EXPECT_EQ(rec[8], 'x') << "the byte after the field is untouched";
}

TEST(RecordCodec, LengthByteLargerThanFieldGivesTextToFieldEnd) {
  std::string rec = std::string("\xFF") + "ABCDEFGHIJ";
  EXPECT_EQ(get_text(rec, TextField{0, 5}), "ABCD");
  // A field running past the bytes given yields what is there.
  EXPECT_EQ(get_text(rec, TextField{0, 40}), "ABCDEFGHIJ");
  EXPECT_EQ(get_text(rec, TextField{30, 4}), "");
  EXPECT_EQ(get_text(std::string("\x05"), TextField{0, 6}), "");
}

TEST(RecordCodec, IntegersAreSignedLittleEndianBytesUnsigned) {
  // Starting empty shows that put_int grows the record: 2 + 4 + 1 bytes give 7.
  std::string rec;
  put_int(rec, IntField{0, 2}, -2);
  put_int(rec, IntField{2, 4}, 142810);
  put_int(rec, IntField{6, 1}, 200);
  ASSERT_EQ(rec.size(), 7u);
  EXPECT_EQ(static_cast<unsigned char>(rec[0]), 0xFE);
  EXPECT_EQ(static_cast<unsigned char>(rec[1]), 0xFF);
  EXPECT_EQ(get_int(rec, IntField{0, 2}), -2);
  EXPECT_EQ(get_int(rec, IntField{2, 4}), 142810);
  EXPECT_EQ(get_int(rec, IntField{6, 1}), 200);
  put_int(rec, IntField{2, 4}, -1);
  EXPECT_EQ(get_int(rec, IntField{2, 4}), -1);
  // Missing bytes read as 0, never past the end.
  EXPECT_EQ(get_int(rec, IntField{6, 4}), 200);
}

TEST(RecordCodec, SlotsAndCounts) {
  EXPECT_EQ(configwc::kAreaNames.slot(1).offset, 4209u);
  // Slots count from 1, so slot 26 starts 25 strides of 31 bytes after the first, at 4984.
  EXPECT_EQ(configwc::kAreaNames.slot(26).offset, 4209u + 25 * 31);
  EXPECT_EQ(configwc::kLevelNumbers.slot(50).end(), 6927u);
  EXPECT_EQ(clamp_count(-3, 26), 0u);
  EXPECT_EQ(clamp_count(0, 26), 0u);
  EXPECT_EQ(clamp_count(7, 26), 7u);
  EXPECT_EQ(clamp_count(27, 26), 26u);
  EXPECT_EQ(clamp_count(32767, 50), 50u);
}

}  // namespace
}  // namespace shared
