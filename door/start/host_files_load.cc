#include "door/start/host_files.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "shared/configwc_layout.h"

// The file side of reading the host files, apart from the pure decoders.
namespace door {

namespace {

// The file's first `max_bytes` bytes, or the error naming it.
bool read_start(const dos::Dos& dos, const std::string& path, std::size_t max_bytes,
                std::string& bytes, HostFilesResult& result) {
  try {
    bytes = dos.read_file(path, max_bytes);
    return true;
  } catch (const dos::DosError& e) {
    result.error = path + ": cannot be read (" + e.what() + ")";
    result.dos_error = e.number();
    return false;
  }
}

template <class T>
bool take(const shared::Decoded<T>& decoded, HostFilesResult& result) {
  if (decoded.ok()) return true;
  result.error = decoded.error;
  result.dos_error = decoded.dos_error;
  return false;
}

}  // namespace

HostFilesResult read_host_files(const dos::Dos& dos, dos::Clock& clock, CallRecord& record) {
  HostFilesResult result;
  std::string bytes;

  // Each file is read only as far as its reader looks, so a damaged file of
  // any size costs no more than a good one.
  if (!read_start(dos, shared::configwc::kFileName, shared::configwc::kRecordSize, bytes, result))
    return result;
  auto configwc = decode_configwc(bytes);
  if (!take(configwc, result)) return result;
  apply_configwc(configwc.value, record);

  const std::string nodeinfo_path = record.nodeinfo_dir + nodeinfo::kFileName;
  const std::size_t node_end = nodeinfo::record_of_node(record.node_number) * nodeinfo::kRecordSize;
  if (!read_start(dos, nodeinfo_path, node_end, bytes, result)) return result;
  auto node = decode_nodeinfo(bytes, record.node_number, nodeinfo_path);
  if (!take(node, result)) return result;
  apply_nodeinfo(node.value, shared::parse_date(clock.date_text()), record);

  if (!read_start(dos, callinfo::kFileName, callinfo::kMaxBytes, bytes, result)) return result;
  auto call = decode_callinfo(bytes);
  if (!call.ok() && bytes.size() == callinfo::kMaxBytes) {
    call.error = std::string(callinfo::kFileName) + ": its " +
                 std::to_string(callinfo::kLinesRead) + " lines are not within its first " +
                 std::to_string(callinfo::kMaxBytes) + " bytes";
  }
  if (!take(call, result)) return result;
  apply_callinfo(call.value, record);
  return result;
}

}  // namespace door
