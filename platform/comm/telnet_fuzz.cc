// Fuzz entry for the telnet decoder: fuzz/libfuzzer_main.cc makes it a
// libFuzzer target (fuzz_telnet), and the comm tests run it on random input
// and on its corpus (fuzz/corpus/telnet/). Aborts on a broken invariant. The
// first byte chooses where reads split.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/comm/telnet.h"

namespace comm {

int fuzz_telnet(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t split = data[0] % 16 + 1;
  std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
  TelnetDecoder decoder;
  std::string bytes, replies;
  for (std::size_t pos = 0; pos < in.size(); pos += split)
    decoder.decode(in.substr(pos, split), bytes, replies);
  if (bytes.size() > in.size()) std::abort();
  // At most one answer per option and verb: 2 * 256 answers of 3 bytes.
  if (replies.size() > 2 * 256 * 3 || replies.size() % 3 != 0) std::abort();
  return 0;
}

}  // namespace comm
