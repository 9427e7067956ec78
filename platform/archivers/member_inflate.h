#pragma once
// A deflated member's data inflated here, with zlib, through a bounded
// window: however much the member makes, no more than its window and one
// piece of output are held at once.
//
// The verdicts it gives must be those the reference tool (Info-ZIP unzip,
// with its own inflate) would give, so it judges only what it can judge
// for sure and leaves the rest to the tool: a stream that ends where the
// member's packed data end, or one that makes well past the member's length
// (unzip writes out what it makes every 32 KiB, so it too would have made
// more than the length). A stream that fails, that runs out of packed data
// or that ends before them is the tool's to judge.

#include <cstdint>
#include <functional>

#include "platform/archivers/bytes.h"
#include "platform/archivers/catalogue.h"

namespace archivers {

enum class InflateEnd {
  kEnded,       // the stream ended with the member's packed data
  kOverLength,  // it made more than the length and the margin below
  kUnsure,      // the tool is to judge it
  kStopped,     // the sink refused a piece, or a stop signal came
};

struct Inflated {
  InflateEnd end = InflateEnd::kUnsure;
  std::uint64_t made = 0;  // bytes made (up to where it stopped)
  std::uint32_t crc = 0;   // the CRC-32 of the first `length` bytes made
};

// Past the length by this much, a stream is too long for sure.
constexpr std::uint64_t kSureMargin = 64u << 10;

// Inflates the member's packed data, handing each piece of the first
// `hand_limit` bytes made to `sink` (false from it stops the work).
Inflated inflate_member(Bytes bytes, const Member& m, std::uint64_t hand_limit,
                        const std::function<bool(const char*, std::size_t)>& sink);

}  // namespace archivers
