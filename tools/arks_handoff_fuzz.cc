// Fuzz entry for the ARKS.DAT decoder: fuzz/libfuzzer_main.cc makes it a
// libFuzzer target (fuzz_arks_handoff), and the tools' tests run it on its
// corpus (fuzz/corpus/arks_handoff/). The whole input is the file. A hand-off
// that decodes holds only what a FILESPEC.DAT record can take and names
// FILESPEC.DAT; one that does not is told in a message. Aborts otherwise.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/dos/ascii.h"
#include "tools/arks_handoff.h"

namespace bbs {

int fuzz_arks_handoff(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const shared::Decoded<Handoff> h = parse_handoff(text);
  if (!h.ok()) {
    if (h.error.find("ARKS.DAT") == std::string::npos) std::abort();
    return 0;
  }
  namespace fs = door::filespec;
  const Handoff& v = h.value;
  if (v.area < 'A' || v.area > 'Z') std::abort();
  if (v.password.size() > fs::kPassword.capacity()) std::abort();
  const std::string name = archive_file_name(v.archive_path);
  if (name.empty() || name.size() > fs::kName.capacity()) std::abort();
  if (name.find_first_of("*?") != std::string::npos) std::abort();
  std::string filespec = dos::ascii_upper(v.filespec_path);
  while (!filespec.empty() && filespec.back() == ' ') filespec.pop_back();
  if (!filespec.ends_with(fs::kFileName)) std::abort();
  for (const std::string* line : {&v.sysop_name, &v.password, &v.filespec_path, &v.archive_path}) {
    if (line->find('\r') != std::string::npos) std::abort();
  }
  // The record made of it keeps the password whole and the name as shown.
  const door::FilespecRecord r = personal_record(v, 1, 1);
  if (r.password != v.password || r.name != name || r.area != v.area) std::abort();
  return 0;
}

}  // namespace bbs
