// Fuzz entry for the key decoder (libFuzzer's signature). The console tests
// also run it on random input. The first byte chooses where reads split.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/console/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t split = data[0] % 8 + 1;
  console::KeyDecoder decoder;
  std::vector<console::KeyEvent> keys;
  for (std::size_t i = 1; i < size; ++i) {
    decoder.feed(data[i], keys);
    if (i % split == 0 && data[i] % 3 == 0) decoder.timeout(keys);  // a pause between reads
  }
  decoder.timeout(keys);
  if (decoder.pending()) std::abort();
  if (keys.size() > size) std::abort();  // never more keys than bytes
  for (const console::KeyEvent& k : keys)
    if ((k.ch == 0 && k.scan == 0) || k.ch == 127) std::abort();
  return 0;
}
