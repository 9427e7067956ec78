// The libFuzzer side of one fuzz entry: the build names the entry's
// namespace and function (ARKS_FUZZ_NAMESPACE, ARKS_FUZZ_FUNCTION), and
// libFuzzer calls it with each input it makes. The same entries run inside
// the unit tests on their corpora.

#include <cstddef>
#include <cstdint>

namespace ARKS_FUZZ_NAMESPACE {
int ARKS_FUZZ_FUNCTION(const std::uint8_t* data, std::size_t size);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return ARKS_FUZZ_NAMESPACE::ARKS_FUZZ_FUNCTION(data, size);
}
