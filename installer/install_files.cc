/*
 * Passes the installer's file requests to the DOS layer and turns a DosError from a read or write
 * into a return value: an outcome left unopened, or the error's text.
 */
#include "installer/install_files.h"

#include <filesystem>
#include <fstream>

#include "platform/dos/dos.h"

namespace installer {

std::string DosInstallFiles::current_directory() { return dos_.current_directory(); }

ReadOutcome DosInstallFiles::read_start(std::string_view name, std::size_t limit) {
  ReadOutcome out;
  std::string host;
  try {
    if (!dos_.exists(name)) return out;
    host = dos_.resolve(name);
  } catch (const dos::DosError&) {
    return out;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(host, ec)) return out;  // a directory, a device
  std::ifstream in(host, std::ios::binary);
  if (!in) return out;
  out.opened = true;
  out.bytes.resize(limit);
  in.read(out.bytes.data(), static_cast<std::streamsize>(limit));
  // Keeps just what was read: a 100-byte file under a larger limit gives 100 bytes, so the caller
  // can tell a short file by its size.
  out.bytes.resize(static_cast<std::size_t>(in.gcount()));
  return out;
}

std::string DosInstallFiles::write_whole(std::string_view dos_path, std::string_view bytes) {
  try {
    dos_.write_file(dos_path, bytes);
  } catch (const dos::DosError& e) {
    return e.what();
  }
  return "";
}

}  // namespace installer
