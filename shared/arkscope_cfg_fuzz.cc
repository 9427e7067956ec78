// Fuzz entry for the ARKSCOPE.CFG decoder: fuzz/libfuzzer_main.cc makes it a
// libFuzzer target (fuzz_arkscope_cfg), and the shared tests run it on its
// corpus (fuzz/corpus/arkscope_cfg/). The whole input is the file. Aborts on
// a broken invariant.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shared/arkscope_cfg.h"

namespace shared {

int fuzz_arkscope_cfg(const std::uint8_t* data, std::size_t size) {
  const auto cfg = decode_arkscope_cfg(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!cfg.ok()) {
    if (cfg.error.empty() || cfg.dos_error == 0) std::abort();
    return 0;
  }
  const ArkscopeConfig& c = cfg.value;
  for (const std::string* field :
       {&c.bbs_phone, &c.bbs_dir, &c.work_path, &c.myfile_path, &c.myfile_area}) {
    // A field ends at a comma or a line end, and its leading blanks are skipped.
    if (field->find_first_of(",\r") != std::string::npos || field->starts_with(' ')) std::abort();
  }
  // What the installer writes back from these values reads as the same values.
  const auto again = decode_arkscope_cfg(encode_arkscope_cfg(c));
  if (!again.ok()) std::abort();
  const ArkscopeConfig& a = again.value;
  if (a.bbs_phone != c.bbs_phone || a.bbs_dir != c.bbs_dir || a.work_path != c.work_path ||
      a.myfile_path != c.myfile_path || a.myfile_area != c.myfile_area) {
    std::abort();
  }
  return 0;
}

}  // namespace shared
