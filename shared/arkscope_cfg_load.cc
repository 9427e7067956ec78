#include "platform/dos/dos.h"
#include "shared/arkscope_cfg.h"

// The file side of ARKSCOPE.CFG, apart from the pure decoder so that the
// decoder links without the DOS layer's file code.
namespace shared {

Decoded<ArkscopeConfig> load_arkscope_cfg(const dos::Dos& dos, std::string_view dos_path) {
  std::string bytes;
  try {
    bytes = dos.read_file(dos_path, kArkscopeCfgMaxBytes);
  } catch (const dos::DosError& e) {
    return decode_failure<ArkscopeConfig>(
        std::string(kArkscopeCfgName) + ": cannot be read (" + e.what() + ")", e.number());
  }
  auto decoded = decode_arkscope_cfg(bytes);
  if (!decoded.ok() && bytes.size() == kArkscopeCfgMaxBytes) {
    decoded.error = std::string(kArkscopeCfgName) + ": its 5 values are not within its first " +
                    std::to_string(kArkscopeCfgMaxBytes) + " bytes";
  }
  return decoded;
}

}  // namespace shared
