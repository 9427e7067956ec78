#include "tools/filespec_lock.h"

#include <algorithm>

#include "platform/dos/dos.h"

namespace bbs {

std::optional<dos::OpenFile> lock_filespec(const dos::Dos& dos, std::string_view dos_path,
                                           std::chrono::milliseconds patience) {
  using std::chrono::steady_clock;
  const auto deadline = steady_clock::now() + patience;
  for (;;) {
    dos::OpenFile file(dos, dos_path, dos::OpenFile::Mode::update);
    const auto left = std::max(
        std::chrono::milliseconds(0),
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now()));
    if (!file.lock(left)) return std::nullopt;
    if (file.still_named()) return file;
    // A whole new file took its place while this one waited.
    if (steady_clock::now() >= deadline) return std::nullopt;
  }
}

bool replace_filespec(dos::Dos& dos, std::string_view dos_path,
                      const std::function<std::string(std::string_view)>& make,
                      std::chrono::milliseconds patience) {
  const bool made = !dos.exists(dos_path);
  if (made) dos.append_file(dos_path, "");
  std::optional<dos::OpenFile> file = lock_filespec(dos, dos_path, patience);
  if (!file) return false;
  std::string bytes(file->length(), '\0');
  bytes.resize(file->read_at(0, bytes.data(), bytes.size()));
  try {
    dos.write_file(dos_path, make(bytes));
  } catch (const dos::DosError&) {
    // The empty file made to lock goes again, unless someone wrote into it.
    try {
      if (made && file->length() == 0) dos.remove_file(dos_path);
    } catch (const dos::DosError&) {
    }
    throw;
  }
  return true;  // the lock goes with the old file, after the rename
}

}  // namespace bbs
