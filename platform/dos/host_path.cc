/*
 * Asks the host about paths and turns a failure into a plain return value, not an exception.
 */
#include "platform/dos/host_path.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace dos {

std::string host_working_directory() {
  std::string buf(PATH_MAX, '\0');
  if (::getcwd(buf.data(), buf.size()) == nullptr) return "";
  // Cuts the buffer at the terminator, or the path would carry trailing NULs.
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

std::string host_real_path(const std::string& path) {
  char* r = ::realpath(path.c_str(), nullptr);
  if (r == nullptr) return path;
  std::string out(r);
  std::free(r);
  return out;
}

}  // namespace dos
