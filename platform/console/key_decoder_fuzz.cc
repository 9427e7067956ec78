// Fuzz entry for the key decoder: fuzz/libfuzzer_main.cc makes it a libFuzzer
// target (fuzz_key_decoder), and the console tests run it on random input
// and on its corpus (fuzz/corpus/key_decoder/). Aborts on a broken
// invariant. The first byte chooses where reads split.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/console/key_decoder.h"

namespace console {

int fuzz_key_decoder(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t split = data[0] % 8 + 1;
  KeyDecoder decoder;
  std::vector<KeyEvent> keys;
  for (std::size_t i = 1; i < size; ++i) {
    decoder.feed(data[i], keys);
    if (i % split == 0 && data[i] % 3 == 0) decoder.timeout(keys);  // a pause between reads
  }
  decoder.timeout(keys);
  if (decoder.pending()) std::abort();
  if (keys.size() > size) std::abort();  // never more keys than bytes
  for (const KeyEvent& k : keys)
    if ((k.ch == 0 && k.scan == 0) || k.ch == 127) std::abort();
  return 0;
}

}  // namespace console
