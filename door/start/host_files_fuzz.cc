// Fuzz entries for the three host-file decoders: fuzz/libfuzzer_main.cc makes
// each a libFuzzer target (fuzz_configwc, fuzz_nodeinfo, fuzz_callinfo), and
// the start-up tests run them on their corpora (fuzz/corpus/NAME/). Each
// aborts on a broken invariant.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shared/callinfo.h"
#include "shared/configwc.h"
#include "shared/configwc_layout.h"
#include "shared/nodeinfo.h"

namespace door {

namespace {

std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

// The whole input is CONFIGWC.BBS.
int fuzz_configwc(const std::uint8_t* data, std::size_t size) {
  namespace cw = shared::configwc;
  const auto cfg = decode_configwc(as_text(data, size));
  check(cfg.ok() == (size >= cw::kRecordSize));
  if (!cfg.ok()) return 0;
  const ConfigwcValues& v = cfg.value;
  check(v.area_count >= 0 && static_cast<std::size_t>(v.area_count) <= cw::kMaxAreas);
  check(v.area_names.size() == static_cast<std::size_t>(v.area_count));
  check(v.area_paths.size() == v.area_names.size());
  check(v.level_count >= 0 && static_cast<std::size_t>(v.level_count) <= cw::kMaxLevels);
  check(v.level_numbers.size() == static_cast<std::size_t>(v.level_count));
  check(v.level_file_limits.size() == v.level_numbers.size());
  check(v.level_area_sets.size() == v.level_numbers.size());
  check(v.bbs_name.size() <= cw::kBbsName.capacity());
  check(v.nodeinfo_dir.size() <= cw::kNodeinfoDir.capacity());
  for (std::size_t i = 0; i < v.area_names.size(); ++i) {
    check(v.area_names[i].size() <= cw::kAreaNames.slot(i + 1).capacity());
    check(v.area_paths[i].size() <= cw::kAreaPaths.slot(i + 1).capacity());
  }
  return 0;
}

// The first byte is the node number (0 to 255); the rest is NODEINFO.DAT.
int fuzz_nodeinfo(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int node = data[0];
  const std::string_view file = as_text(data + 1, size - 1);
  const auto info = decode_nodeinfo(file, node);
  check(info.ok() == (file.size() >= nodeinfo::record_of_node(node) * nodeinfo::kRecordSize));
  if (!info.ok()) {
    check(!info.error.empty() && info.dos_error != 0);
    return 0;
  }
  check(info.value.caller_name.size() <= nodeinfo::kCallerName.capacity());
  check(info.value.local_screen >= 0 && info.value.local_screen <= 255);
  return 0;
}

// The whole input is CALLINFO.BBS.
int fuzz_callinfo(const std::uint8_t* data, std::size_t size) {
  const auto info = decode_callinfo(as_text(data, size));
  if (!info.ok()) {
    check(!info.error.empty() && info.dos_error != 0);
    return 0;
  }
  // Lines end at CR, so no value holds one.
  for (const std::string* text : {&info.value.line_local, &info.value.colour, &info.value.password,
                                  &info.value.expert, &info.value.connection}) {
    check(text->find('\r') == std::string::npos);
  }
  return 0;
}

}  // namespace door
