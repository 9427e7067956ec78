/*
 * Picks one node's record out of the bytes of NODEINFO.DAT and decodes it. The file's length is
 * checked first; a record that is not wholly there gives a failure with a message and a DOS error
 * code in place of values.
 */
#include "shared/nodeinfo.h"

#include "platform/dos/dos.h"

namespace door {

shared::Decoded<NodeInfoValues> decode_nodeinfo(std::string_view bytes, int node_number,
                                                std::string_view file_label) {
  const std::size_t record = nodeinfo::record_of_node(node_number);
  const std::size_t needed = record * nodeinfo::kRecordSize;
  // The sign needs its own test: node -1 gives record 0, which needs 0 bytes, and a file of any
  // length has those.
  if (node_number < 0 || bytes.size() < needed) {
    return shared::decode_failure<NodeInfoValues>(
        std::string(file_label) + ": no record for node " + std::to_string(node_number) +
            " (record " + std::to_string(record) + " needs " + std::to_string(needed) +
            " bytes, the file has " + std::to_string(bytes.size()) + ")",
        dos::kInputPastEnd);
  }
  // needed is the record's end, so its start is one record size back.
  const std::string_view rec = bytes.substr(needed - nodeinfo::kRecordSize, nodeinfo::kRecordSize);
  shared::Decoded<NodeInfoValues> result;
  NodeInfoValues& v = result.value;
  v.caller_name = shared::get_text(rec, nodeinfo::kCallerName);
  v.logoff_day = shared::get_int(rec, nodeinfo::kLogoffDay);
  v.logoff_time = shared::get_int(rec, nodeinfo::kLogoffTime);
  v.security_level = shared::get_int(rec, nodeinfo::kSecurityLevel);
  v.local_screen = shared::get_int(rec, nodeinfo::kLocalScreen);
  return result;
}

}  // namespace door
