// Inflating a member here: the cases it judges for sure and those it
// leaves to the tool, on raw deflate streams made with zlib.

#include "platform/archivers/member_inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "platform/archivers/crc.h"

namespace archivers {
namespace {

std::string deflated(const std::string& data) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<unsigned char*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<unsigned char*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

struct Inflation {
  Inflated result;
  std::string handed;
};

// Inflates `packed` as a member of the given length and CRC.
Inflation inflate_as(const std::string& packed, std::uint64_t length, std::uint32_t crc,
                     std::uint64_t hand_limit) {
  Member m;
  m.method = 8;
  m.length = length;
  m.packed = packed.size();
  m.crc = crc;
  m.data_offset = 0;
  Inflation run;
  run.result =
      inflate_member({reinterpret_cast<const unsigned char*>(packed.data()), packed.size()}, m,
                     hand_limit, [&](const char* p, std::size_t n) {
                       run.handed.append(p, n);
                       return true;
                     });
  return run;
}

std::string text(std::size_t n) {
  std::string t;
  for (std::size_t i = 0; t.size() < n; ++i) t += std::to_string(i * 2654435761u % 100003) + " ";
  t.resize(n);
  return t;
}

TEST(MemberInflate, AWholeStreamEndsWithItsDataAndItsCrc) {
  const std::string data = text(300000);
  const std::uint32_t crc = crc32_update(0, data.data(), data.size());
  const Inflation r = inflate_as(deflated(data), data.size(), crc, data.size() + 1);
  EXPECT_EQ(r.result.end, InflateEnd::kEnded);
  EXPECT_EQ(r.result.made, data.size());
  EXPECT_EQ(r.result.crc, crc);
  EXPECT_EQ(r.handed, data);
}

TEST(MemberInflate, AStreamMakingFarMoreThanItsLengthStopsPastTheMargin) {
  // 64 MiB of zeros from a few kilobytes, under a header that says 1,000.
  const std::string bomb = deflated(std::string(64u << 20, '\0'));
  const Inflation r = inflate_as(bomb, 1000, 0, 1001);
  EXPECT_EQ(r.result.end, InflateEnd::kOverLength);
  EXPECT_GT(r.result.made, 1000 + kSureMargin);
  EXPECT_LT(r.result.made, 1000 + kSureMargin + (1u << 20));
  EXPECT_EQ(r.handed, std::string(1001, '\0'));  // never more than the hand limit
}

TEST(MemberInflate, WhatTheToolMayReadOtherwiseIsLeftToIt) {
  const std::string data = text(100000);
  const std::uint32_t crc = crc32_update(0, data.data(), data.size());
  const std::string good = deflated(data);
  std::string spoilt = good;
  spoilt[spoilt.size() / 2] = static_cast<char>(spoilt[spoilt.size() / 2] ^ 0x55);
  const struct {
    const char* what;
    std::string packed;
  } cases[] = {
      {"cut short", good.substr(0, good.size() - 10)},
      {"data after its end", good + "trailing"},
      {"not a stream", std::string(200, '\xff')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inflate_as(c.packed, data.size(), crc, data.size() + 1).result.end,
              InflateEnd::kUnsure)
        << c.what;
  }
  // A changed byte either breaks the stream (the tool's) or ends it with
  // other bytes (judged here by its CRC or its length); never good.
  const Inflation r = inflate_as(spoilt, data.size(), crc, data.size() + 1);
  EXPECT_TRUE(r.result.end == InflateEnd::kUnsure ||
              (r.result.end == InflateEnd::kEnded &&
               (r.result.made != data.size() || r.result.crc != crc)));
}

TEST(MemberInflate, ASinkThatRefusesStopsTheWork) {
  const std::string data = text(2u << 20);
  Member m;
  m.method = 8;
  m.length = data.size();
  const std::string packed = deflated(data);
  m.packed = packed.size();
  int calls = 0;
  const Inflated r =
      inflate_member({reinterpret_cast<const unsigned char*>(packed.data()), packed.size()}, m,
                     m.length + 1, [&](const char*, std::size_t) { return ++calls < 2; });
  EXPECT_EQ(r.end, InflateEnd::kStopped);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace archivers
