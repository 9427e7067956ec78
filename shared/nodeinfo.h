#pragma once
// NODEINFO.DAT, the host's per-node file: records of 172 bytes numbered from
// 1; node n is record n + 1. The layout is written down only here; the BBS
// builder writes through it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/decoded.h"
#include "shared/record_codec.h"

namespace door {

namespace nodeinfo {
inline constexpr const char* kFileName = "NODEINFO.DAT";
inline constexpr std::size_t kRecordSize = 172;
inline constexpr shared::TextField kCallerName{4, 38};
inline constexpr shared::IntField kLogoffDay{143, 4};   // day count, day 0 = 1 January 1600
inline constexpr shared::IntField kLogoffTime{147, 4};  // seconds since midnight
inline constexpr shared::IntField kSecurityLevel{153, 2};
inline constexpr shared::IntField kLocalScreen{161, 1};  // 1 = the node's local screen is on
static_assert(kLocalScreen.end() <= kRecordSize);

// The record number (from 1) of a node.
constexpr std::size_t record_of_node(int node_number) {
  return static_cast<std::size_t>(node_number) + 1;
}
}  // namespace nodeinfo

struct NodeInfoValues {
  std::string caller_name;
  std::int32_t logoff_day = 0;
  std::int32_t logoff_time = 0;
  int security_level = 0;
  int local_screen = 0;  // the byte as stored; only 1 means on
};

// Decodes the record of `node_number` (0..255) from the whole file's bytes.
// A file without that record is an error naming the file (`file_label`,
// normally its DOS path) and the node.
shared::Decoded<NodeInfoValues> decode_nodeinfo(std::string_view bytes, int node_number,
                                                std::string_view file_label = nodeinfo::kFileName);

}  // namespace door
