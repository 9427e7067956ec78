/*
 * Checks that the FILESPEC.DAT decoder and the encoder in bbs agree: sample records are encoded,
 * in places damaged or cut short, then decoded and compared with what went in. The cases also pin
 * down what a torn file, a false length byte and extreme integers give.
 */
#include "shared/filespec_record.h"

#include <gtest/gtest.h>

#include "shared/host_records.h"

namespace door {
namespace {

// The fixed values differ from FilespecRecord's defaults, so a field lost on the way would fail
// its comparison.
FilespecRecord sample(const std::string& name, char area, int status) {
  FilespecRecord r;
  r.name = name;
  r.password = "OPENUP";
  r.date = 142810;
  r.description1 = "First line of the description";
  r.description2 = "Second line";
  r.uploader = "JOHN DOE";
  r.area = area;
  r.downloads = 1234;
  r.size = 42206;
  r.status = status;
  return r;
}

TEST(FilespecRecord, BuilderRecordsReadBackFieldByField) {
  const std::string bytes =
      bbs::encode_filespec({sample("IMPLODE5.ZIP", 'A', 0), sample("PRIVATE.ZIP", 'C', 7)});
  ASSERT_EQ(bytes.size(), 3 * filespec::kRecordSize);
  EXPECT_EQ(filespec_record_count(bytes), 3u);

  // The header is all zero bytes, so its length byte of 0 decodes as an empty name; the two files
  // follow as records 2 and 3.
  auto header = read_filespec_record(bytes, 1);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->name, "");

  auto r = read_filespec_record(bytes, 3);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->name, "PRIVATE.ZIP");
  EXPECT_EQ(r->password, "OPENUP");
  EXPECT_EQ(r->date, 142810);
  EXPECT_EQ(r->description1, "First line of the description");
  EXPECT_EQ(r->description2, "Second line");
  EXPECT_EQ(r->uploader, "JOHN DOE");
  EXPECT_EQ(r->area, 'C');
  EXPECT_EQ(r->downloads, 1234);
  EXPECT_EQ(r->size, 42206);
  EXPECT_EQ(r->status, 7);
  EXPECT_EQ(read_filespec_record(bytes, 2)->name, "IMPLODE5.ZIP");
}

TEST(FilespecRecord, OnlyWholeRecordsAreRead) {
  const std::string bytes = bbs::encode_filespec({sample("A.ZIP", 'A', 0)});
  EXPECT_FALSE(read_filespec_record(bytes, 0).has_value());
  EXPECT_FALSE(read_filespec_record(bytes, 3).has_value());
  // One byte less than 2 * 178 = 356 is 355, and 355 / 178 rounds down to 1, so the torn second
  // record is neither counted nor read.
  const std::string torn = bytes.substr(0, bytes.size() - 1);
  EXPECT_EQ(filespec_record_count(torn), 1u);
  EXPECT_FALSE(read_filespec_record(torn, 2).has_value());
  EXPECT_FALSE(read_filespec_record("", 1).has_value());
}

TEST(FilespecRecord, OverlongAndOversizedFieldsAreCut) {
  std::string rec = bbs::encode_filespec_record(sample("LONGNAME.ZIP", 'B', 2));
  // 255 is cut to the capacity, 13 - 1 = 12, which is exactly the length of LONGNAME.ZIP.
  rec[filespec::kName.offset] = static_cast<char>(255);
  // 200 is cut to 38 - 1 = 37: the 8 characters of JOHN DOE and 29 filler bytes.
  rec[filespec::kUploader.offset] = static_cast<char>(200);
  FilespecRecord r = decode_filespec_record(rec);
  EXPECT_EQ(r.name.size(), 12u);
  EXPECT_EQ(r.name, "LONGNAME.ZIP");
  EXPECT_EQ(r.uploader.size(), 37u);
  EXPECT_EQ(r.status, filespec::kStatusNotAvailable);
  // The builder cuts texts to their fields too: a 13-character name keeps 12.
  EXPECT_EQ(
      decode_filespec_record(bbs::encode_filespec_record(sample("ABCDEFGHI.ZIP", 'A', 0))).name,
      "ABCDEFGHI.ZI");
  // A negative size and a high status byte decode as stored.
  FilespecRecord odd = sample("X.ZIP", 'A', 255);
  // -1 is stored as four 0xFF bytes and read back signed, while the one-byte status is read
  // unsigned.
  odd.size = -1;
  FilespecRecord back = decode_filespec_record(bbs::encode_filespec_record(odd));
  EXPECT_EQ(back.size, -1);
  EXPECT_EQ(back.status, 255);
}

}  // namespace
}  // namespace door
