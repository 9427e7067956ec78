/*
 * Checks the buffered reader and the word compare. The first test reads an encoded file back
 * through pieces of several sizes, then tries inputs too short to hold a file record. The second
 * holds NameMatcher against record_name_is on random records; its fixed seed repeats the same
 * cases on each run.
 */
#include "shared/filespec_reader.h"

#include <gtest/gtest.h>

#include <random>

#include "shared/host_records.h"

namespace door {
namespace {

FilespecRecord named(const std::string& name) {
  FilespecRecord r;
  r.name = name;
  return r;
}

TEST(FilespecReader, GivesTheWholeRecordsFromRecordTwoOnWhateverTheReadsCut) {
  std::vector<FilespecRecord> files;
  // More records than one buffer holds, so that refills are crossed.
  const std::size_t count = FilespecReader::kBufferRecords * 2 + 3;
  for (std::size_t i = 0; i < count; ++i) files.push_back(named("F" + std::to_string(i) + ".ZIP"));
  std::string bytes = bbs::encode_filespec(files) + std::string(100, 'x');  // a torn tail
  // Pieces of 177 and 178 bytes are one short of a record and exactly one; 4096 is 23 records and
  // 2 bytes, so the cut moves through the record.
  for (std::size_t piece :
       {std::size_t{1}, std::size_t{177}, std::size_t{178}, std::size_t{4096}, bytes.size()}) {
    MemorySource source(bytes, piece);
    FilespecReader reader(source);
    std::size_t seen = 0;
    while (auto raw = reader.next()) {
      ASSERT_EQ(raw->number, seen + 2) << "piece " << piece;
      ASSERT_EQ(raw->bytes.size(), filespec::kRecordSize);
      ASSERT_EQ(decode_filespec_record(raw->bytes).name, files[seen].name) << "piece " << piece;
      ++seen;
    }
    EXPECT_EQ(seen, count) << "piece " << piece;
    EXPECT_FALSE(reader.next().has_value());
  }
  // The largest size, 355 bytes, is record 1 and all but the last byte of record 2.
  for (std::size_t size :
       {std::size_t{0}, std::size_t{100}, filespec::kRecordSize, 2 * filespec::kRecordSize - 1}) {
    MemorySource source(std::string_view(bytes).substr(0, size));
    FilespecReader reader(source);
    EXPECT_FALSE(reader.next().has_value()) << size << " bytes hold no file record";
  }
}

TEST(FilespecReader, TheWordMatcherAgreesWithTheDecoderOnEveryName) {
  // Names and records from a small alphabet, so that they often share a
  // start; length bytes of every value, overlong ones included.
  std::mt19937 random(11);
  const std::string alphabet = "AB.Z";
  auto some_text = [&](std::size_t most) {
    std::string t(random() % (most + 1), ' ');
    for (char& c : t) c = alphabet[random() % alphabet.size()];
    return t;
  };
  int matched = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string record(filespec::kRecordSize, '\0');
    const std::string stored = some_text(12);
    for (std::size_t k = 0; k < stored.size(); ++k)
      record[filespec::kName.offset + 1 + k] = stored[k];
    // About one record in four gets a random length byte unrelated to its text, so values over 12
    // reach the matcher's slow path.
    record[filespec::kName.offset] =
        static_cast<char>(random() % 4 == 0 ? random() % 256 : stored.size());
    // About a third of the names are a start of the stored text, to make matches common; the
    // others run up to 14 characters, two more than the field holds.
    const std::string name = random() % 3 == 0 ? stored.substr(0, random() % 13) : some_text(14);
    const bool expected = record_name_is(record, name);
    ASSERT_EQ(NameMatcher(name)(record), expected)
        << "name \"" << name << "\" stored \"" << stored << "\" length byte "
        << static_cast<int>(static_cast<unsigned char>(record[filespec::kName.offset]));
    matched += expected;
  }
  EXPECT_GT(matched, 1000) << "the cases must match often enough to count";
}

}  // namespace
}  // namespace door
