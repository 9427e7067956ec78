#include "door/start/host_files.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "shared/configwc_layout.h"

// The file side of reading the host files, apart from the pure decoders.
namespace door {

namespace {

// The file's bytes, or the error naming it.
bool read_whole(const dos::Dos& dos, const std::string& path, std::string& bytes,
                HostFilesResult& result) {
  try {
    bytes = dos.read_file(path);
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

  if (!read_whole(dos, shared::configwc::kFileName, bytes, result)) return result;
  auto configwc = decode_configwc(bytes);
  if (!take(configwc, result)) return result;
  apply_configwc(configwc.value, record);

  const std::string nodeinfo_path = record.nodeinfo_dir + nodeinfo::kFileName;
  if (!read_whole(dos, nodeinfo_path, bytes, result)) return result;
  auto node = decode_nodeinfo(bytes, record.node_number, nodeinfo_path);
  if (!take(node, result)) return result;
  apply_nodeinfo(node.value, shared::parse_date(clock.date_text()), record);

  if (!read_whole(dos, callinfo::kFileName, bytes, result)) return result;
  auto call = decode_callinfo(bytes);
  if (!take(call, result)) return result;
  apply_callinfo(call.value, record);
  return result;
}

}  // namespace door
