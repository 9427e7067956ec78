// The header readers on archives built byte by byte, and on random, cut and
// damaged bytes: never a crash, never a read outside the bytes (the
// sanitizer build checks that), and every member's data range inside the
// file unless the member is marked truncated.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "platform/archivers/arc_reader.h"
#include "platform/archivers/listing.h"
#include "platform/archivers/lzh_reader.h"
#include "platform/archivers/member_names.h"
#include "platform/archivers/output_format.h"
#include "platform/archivers/test_archives.h"
#include "platform/archivers/zip_reader.h"

namespace archivers {
namespace {

using testing::Entry;

Bytes view(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

Catalogue read(Format f, const std::string& s) {
  switch (f) {
    case Format::kZip:
      return read_zip(view(s));
    case Format::kLzh:
      return read_lzh(view(s));
    case Format::kArc:
      return read_arc(view(s));
  }
  return {};
}

std::string file(const std::string& name) {
  std::ifstream in(std::string(ARKS_TESTDATA_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Readers, LzhLevelsZeroOneAndTwoWithFolders) {
  const std::string archive =
      testing::lzh_end(testing::lzh_level0({"DOCS\\ZERO.TXT", "level zero"}) +
                       testing::lzh_level1({"ONE.TXT", "level one data"}, "docs/sub") +
                       testing::lzh_level2({"two.txt", "level two, longer data"}, "a/b") +
                       testing::lzh_level2({"link", "target/file", S_IFLNK | 0777}, ""));
  Catalogue cat = read_lzh(view(archive));
  ASSERT_TRUE(cat.readable);
  EXPECT_FALSE(cat.damaged_tail);
  ASSERT_EQ(cat.members.size(), 4u);
  EXPECT_EQ(cat.members[0].stored_name, "DOCS/ZERO.TXT");
  EXPECT_EQ(cat.members[1].stored_name, "docs/sub/ONE.TXT");
  EXPECT_EQ(cat.members[2].stored_name, "a/b/two.txt");
  EXPECT_TRUE(cat.members[3].is_link);
  EXPECT_EQ(link_text(cat, cat.members[3]), "target/file");
  EXPECT_EQ(link_text(cat, cat.members[2]), "");
  EXPECT_EQ(archive.substr(cat.members[1].data_offset, cat.members[1].packed), "level one data");
  EXPECT_EQ(archive.substr(cat.members[2].data_offset, cat.members[2].packed),
            "level two, longer data");
  EXPECT_EQ(cat.members[2].dos_date >> 9, 10);  // 1990
}

TEST(Readers, ZipFallsBackToLocalHeadersWithoutADirectory) {
  std::string zip = testing::make_zip({{"a/ONE.TXT", "one"}, {"TWO.TXT", "two two"}});
  const std::size_t cd = zip.find("PK\x01\x02");
  const Catalogue whole = read_zip(view(zip));
  zip.resize(cd);  // the directory and its end record are gone
  const Catalogue local = read_zip(view(zip));
  ASSERT_TRUE(local.readable);
  ASSERT_EQ(local.members.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(local.members[i].stored_name, whole.members[i].stored_name);
    EXPECT_EQ(local.members[i].crc, whole.members[i].crc);
    EXPECT_EQ(local.members[i].data_offset, whole.members[i].data_offset);
  }
}

// Without a directory the local headers are walked member by member. A
// ZIP64 size so large that the next header's offset wraps round to 0 made the
// walk read the first header again without end (found by fuzz_zip_reader).
TEST(Readers, ZipLocalHeaderWalkEndsWhereASizeWrapsRound) {
  std::string zip;
  put32(zip, 0x04034b50);
  for (std::uint32_t v : {45u, 0u, 0u, 0u, 0u})
    put16(zip, v);          // version, flags, method, time, date
  put32(zip, 0);            // CRC
  put32(zip, 0xffffffffu);  // packed: in the ZIP64 field
  put32(zip, 0xffffffffu);  // length: in the ZIP64 field
  put16(zip, 1);            // name length
  put16(zip, 20);           // extra length
  zip += "A";
  put16(zip, 1);  // the ZIP64 field: length, then packed
  put16(zip, 16);
  put32(zip, 5);
  put32(zip, 0);
  const std::uint64_t packed =
      0 - static_cast<std::uint64_t>(zip.size() + 8);  // data end wraps to 0
  put32(zip, static_cast<std::uint32_t>(packed));
  put32(zip, static_cast<std::uint32_t>(packed >> 32));
  zip += "hello";
  const Catalogue cat = read_zip(view(zip));
  ASSERT_EQ(cat.members.size(), 1u);
  EXPECT_TRUE(cat.members[0].truncated);
  EXPECT_EQ(cat.members[0].packed, packed);
}

TEST(Readers, ZipBehindAnotherProgramKeepsItsOffsets) {
  const std::string zip = testing::make_zip({{"ONE.TXT", "one"}, {"TWO.TXT", "two two"}});
  const std::string sfx = std::string(777, 'M') + zip;  // offsets not adjusted
  const Catalogue cat = read_zip(view(sfx));
  ASSERT_TRUE(cat.readable);
  ASSERT_EQ(cat.members.size(), 2u);
  for (const Member& m : cat.members) EXPECT_TRUE(m.header_ok) << m.stored_name;
  EXPECT_EQ(sfx.substr(cat.members[1].data_offset, cat.members[1].packed), "two two");
}

TEST(Readers, RealArchivesReadExactly) {
  const std::string zip = file("IMPLODE5.ZIP");
  const Catalogue z = read_zip(view(zip));
  ASSERT_TRUE(z.readable);
  ASSERT_EQ(z.members.size(), 5u);
  EXPECT_EQ(z.members[1].stored_name, "4MAP.DOC");
  EXPECT_EQ(z.members[1].crc, 0xc5ac76b6u);
  EXPECT_EQ(z.members[1].length, 16100u);
  EXPECT_STREQ(zip_method_name(z.members[1]), "Implode");
  const std::string lzh = file("LH1.LZH");
  const Catalogue l = read_lzh(view(lzh));
  ASSERT_EQ(l.members.size(), 1u);
  EXPECT_EQ(l.members[0].method_id, "-lh1-");
  EXPECT_EQ(l.members[0].crc, 0xa33au);
  EXPECT_EQ(l.members[0].length, 18092u);
}

TEST(Readers, NotArchivesAreUnreadable) {
  for (Format f : {Format::kZip, Format::kLzh, Format::kArc}) {
    for (const std::string& bytes : {std::string(), std::string("just some text\r\n"),
                                     std::string(1000, '\xff'), std::string("\0MZ binary", 10)}) {
      EXPECT_FALSE(read(f, bytes).readable) << static_cast<int>(f) << " " << bytes.size();
    }
  }
}

TEST(Readers, EmptyArchivesAreReadable) {
  EXPECT_TRUE(read_lzh(view(std::string(1, '\0'))).readable);
  EXPECT_TRUE(read_arc(view(std::string("\x1a\0", 2))).readable);
  EXPECT_TRUE(read_zip(view(testing::make_zip({}))).readable);
}

TEST(Readers, AControlByteInAnLzhMethodIsNoMethod) {
  std::string lzh = testing::lzh_end(testing::lzh_level0({"A.TXT", "data"}) +
                                     testing::lzh_level0({"B.TXT", "more"}));
  const std::size_t second = lzh.find("-lh0-", 3) - 2;
  lzh[second + 5] = '\r';  // "-lh\r-", its checksum kept right
  lzh[second + 1] = static_cast<char>(lzh[second + 1] + ('\r' - '0'));
  const Catalogue cat = read_lzh(view(lzh));
  ASSERT_EQ(cat.members.size(), 1u);
  EXPECT_TRUE(cat.damaged_tail);
  // Every line of the listing ends where the listing says, with CR LF.
  const std::string listing = ice_listing(cat);
  std::size_t line_ends = 0;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    if (listing[i] == '\r') {
      ASSERT_EQ(listing[i + 1], '\n');
      ++line_ends;
    }
  }
  EXPECT_EQ(line_ends, 8u);
}

TEST(Readers, CutArchivesKeepWhatIsWhole) {
  const std::string arc = testing::make_arc({{"ONE.TXT", "first member"}, {"TWO.TXT", "second"}});
  const Catalogue cut = read_arc(view(arc.substr(0, arc.size() - 4)));
  ASSERT_TRUE(cut.readable);
  EXPECT_TRUE(cut.damaged_tail);
  ASSERT_EQ(cut.members.size(), 2u);
  EXPECT_FALSE(cut.members[0].truncated);
  EXPECT_TRUE(cut.members[1].truncated);
}

// Every reader, then the names and the listings, over random, cut and
// damaged bytes.
TEST(Readers, SurviveRandomCutAndDamagedBytes) {
  const std::vector<std::pair<Format, std::string>> seeds = {
      {Format::kZip, file("IMPLODE5.ZIP")},
      {Format::kZip, testing::make_zip({{"x/../a b.txt", "data"}, {"L", "t", S_IFLNK | 0777}})},
      {Format::kLzh, file("LH1.LZH")},
      {Format::kLzh, testing::lzh_end(testing::lzh_level1({"A", "b"}, "d") +
                                      testing::lzh_level2({"C", "dd"}, "e/f"))},
      {Format::kArc, testing::make_arc({{"A.TXT", "aaaa"}, {"B.TXT", "bbbbbbbb"}})},
  };
  std::mt19937 rng(1234);
  auto check = [](Format f, const std::string& bytes) {
    Catalogue cat = read(f, bytes);
    for (const Member& m : cat.members) {
      if (!m.truncated && m.header_ok) {
        ASSERT_LE(m.data_offset, bytes.size());
        ASSERT_LE(m.packed, bytes.size() - m.data_offset);
      }
    }
    assign_dos_names(cat.members);
    for (const Member& m : cat.members) {
      if (!m.is_dir) {
        ASSERT_TRUE(is_valid_dos_name(m.dos_name)) << m.dos_name;
      }
    }
    (void)zip_listing(cat, "X.ZIP", true);
    (void)pak_listing(cat);
    (void)ice_listing(cat);
    // The stand-in's listing, made from the bytes a member at a time, is
    // the catalogue's to the byte.
    for (const bool sorted : {false, true}) {
      std::string streamed;
      const WalkEnd end = list_archive(f, view(bytes), "X.ZIP", sorted, nullptr, streamed, nullptr);
      ASSERT_EQ(end.readable, cat.readable);
      if (!cat.readable) continue;
      const std::string whole = f == Format::kZip   ? zip_listing(cat, "X.ZIP", sorted)
                                : f == Format::kLzh ? ice_listing(cat)
                                                    : pak_listing(cat);
      ASSERT_EQ(streamed, whole);
    }
  };
  for (const auto& [format, seed] : seeds) {
    for (std::size_t cut = 0; cut <= seed.size(); cut += 1 + seed.size() / 300) {
      check(format, seed.substr(0, cut));
    }
    for (int round = 0; round < 400; ++round) {
      std::string bytes = seed;
      const int flips = 1 + static_cast<int>(rng() % 8);
      for (int i = 0; i < flips && !bytes.empty(); ++i) {
        // Damage the headers mostly: the first and last 200 bytes.
        std::size_t at = rng() % std::min<std::size_t>(bytes.size(), 200);
        if (rng() % 2) at = bytes.size() - 1 - at;
        bytes[at] = static_cast<char>(rng());
      }
      check(format, bytes);
    }
  }
  for (int round = 0; round < 300; ++round) {
    std::string bytes(rng() % 400, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    if (round % 3 == 0 && bytes.size() > 4) bytes.replace(0, 4, "PK\x03\x04");
    if (round % 3 == 1 && bytes.size() > 2) bytes[0] = 0x1a;
    for (Format f : {Format::kZip, Format::kLzh, Format::kArc}) check(f, bytes);
  }
}

TEST(Readers, ZipPickGivesTheMemberAsTheWholeReadGivesIt) {
  // One member picked from the directory alone is the member read_zip gives,
  // field for field, or the pick says it cannot tell: on intact archives
  // (where it always can), behind a prefix, with entries pointing into one
  // another's bytes and with bytes changed at random.
  const std::vector<Entry> entries = {{"A.TXT", std::string(300, 'a')},
                                      {"dir/", ""},
                                      {"B.TXT", std::string(90000, 'b')},
                                      {"EMPTY", ""},
                                      {"C.TXT", "the last one"}};
  const std::string intact = testing::make_zip(entries);
  std::mt19937 random(5);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = intact;
    const int kind = round % 4;
    if (kind == 1) bytes.insert(0, std::string(1 + random() % 40, 'x'));
    if (kind == 2) {
      // A directory entry's local header offset moved onto another's start
      // or into its data.
      const Catalogue cat = read_zip(view(intact));
      std::size_t entry = intact.find("PK\x01\x02");
      for (std::uint32_t skip = random() % 5; skip > 0; --skip) {
        entry = intact.find("PK\x01\x02", entry + 1);
      }
      const Member& target = cat.members[random() % cat.members.size()];
      std::string offset;
      put32(offset, static_cast<std::uint32_t>(target.header_offset + random() % 2 * 40));
      bytes.replace(entry + 42, 4, offset);
    }
    if (kind == 3) {
      for (int flips = 1 + random() % 3; flips > 0; --flips) {
        bytes[random() % bytes.size()] ^= static_cast<char>(1 + random() % 255);
      }
    }
    const Catalogue whole = read_zip(view(bytes));
    for (const Entry& e : entries) {
      const auto wanted = [&e](const Member& m) { return m.stored_name == e.name; };
      Member picked;
      const bool quick = pick_zip_member(view(bytes), wanted, picked);
      if (kind == 0) {
        EXPECT_EQ(quick, e.name != "dir/") << e.name;  // a folder is never picked
      }
      if (!quick) continue;
      const Member* m = nullptr;
      for (const Member& x : whole.members) {
        if (m == nullptr && !x.is_dir && wanted(x)) m = &x;
      }
      ASSERT_NE(m, nullptr) << round << " " << e.name;
      EXPECT_EQ(picked.header_offset, m->header_offset) << round << " " << e.name;
      EXPECT_EQ(picked.data_offset, m->data_offset) << round << " " << e.name;
      EXPECT_EQ(picked.packed, m->packed) << round << " " << e.name;
      EXPECT_EQ(picked.length, m->length) << round << " " << e.name;
      EXPECT_EQ(picked.crc, m->crc) << round << " " << e.name;
      EXPECT_EQ(picked.header_ok, m->header_ok) << round << " " << e.name;
      EXPECT_EQ(picked.truncated, m->truncated) << round << " " << e.name;
      EXPECT_EQ(picked.method, m->method) << round << " " << e.name;
    }
  }
}

}  // namespace
}  // namespace archivers
