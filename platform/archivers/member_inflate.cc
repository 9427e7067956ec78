#include "platform/archivers/member_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/archivers/crc.h"
#include "platform/archivers/stop_signals.h"

namespace archivers {

namespace {

constexpr std::size_t kPiece = 256u << 10;
constexpr std::size_t kSmallestPiece = 4u << 10;
// A held-back stop signal is let in after this much output.
constexpr std::uint64_t kStopCheck = 64u << 20;

// One zlib raw-inflate stream, ended however the work ends.
class RawInflate {
 public:
  RawInflate() { ok_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK; }
  ~RawInflate() {
    if (ok_) inflateEnd(&z_);
  }
  RawInflate(const RawInflate&) = delete;
  RawInflate& operator=(const RawInflate&) = delete;
  bool ok() const { return ok_; }
  z_stream& z() { return z_; }

 private:
  z_stream z_{};
  bool ok_ = false;
};

// Takes one piece of output: its CRC (within the length) and the sink's share.
bool take_piece(const Member& m, std::uint64_t hand_limit, const char* p, std::size_t n,
                Inflated& out, const std::function<bool(const char*, std::size_t)>& sink) {
  const std::uint64_t at = out.made;
  out.made += n;
  if (at < m.length) {
    out.crc = crc32_update(out.crc, p,
                           static_cast<std::size_t>(std::min<std::uint64_t>(n, m.length - at)));
  }
  if (at < hand_limit) {
    const std::size_t share = static_cast<std::size_t>(std::min<std::uint64_t>(n, hand_limit - at));
    if (!sink(p, share)) return false;
  }
  return true;
}

}  // namespace

Inflated inflate_member(Bytes bytes, const Member& m, std::uint64_t hand_limit,
                        const std::function<bool(const char*, std::size_t)>& sink) {
  Inflated out;
  RawInflate stream;
  if (!stream.ok()) return out;
  z_stream& z = stream.z();
  // A small member needs no more than a small piece (more output, if it
  // comes, takes more turns).
  std::vector<char> piece(
      static_cast<std::size_t>(std::clamp<std::uint64_t>(m.length + 1, kSmallestPiece, kPiece)));
  std::uint64_t fed = 0, since_check = 0;
  const std::uint64_t too_long = m.length + kSureMargin;
  for (;;) {
    if (z.avail_in == 0 && fed < m.packed) {
      const std::uint64_t n = std::min<std::uint64_t>(m.packed - fed, UINT_MAX);
      z.next_in = const_cast<unsigned char*>(bytes.at(m.data_offset + fed));
      z.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    z.next_out = reinterpret_cast<unsigned char*>(piece.data());
    z.avail_out = static_cast<uInt>(piece.size());
    const int rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t n = piece.size() - z.avail_out;
    if (n > 0 && !take_piece(m, hand_limit, piece.data(), n, out, sink)) {
      out.end = InflateEnd::kStopped;
      return out;
    }
    if (rc == Z_STREAM_END) {
      const bool all_read = fed == m.packed && z.avail_in == 0;
      out.end = all_read ? InflateEnd::kEnded : InflateEnd::kUnsure;
      return out;
    }
    if (out.made > too_long) {
      out.end = InflateEnd::kOverLength;
      return out;
    }
    // An error, or no more data for a stream that has not ended.
    if (rc != Z_OK || (n == 0 && z.avail_in == 0 && fed == m.packed)) return out;
    since_check += n;
    if (since_check >= kStopCheck) {
      since_check = 0;
      if (take_stop_signal() != 0) {
        out.end = InflateEnd::kStopped;
        return out;
      }
    }
  }
}

}  // namespace archivers
