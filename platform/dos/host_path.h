#pragma once
// Small questions about host paths that the DOS layer asks in several places.

#include <string>

namespace dos {

// The process's working directory; empty when it cannot be told (removed).
std::string host_working_directory();

// The path with links and dots resolved, or the path itself when that fails.
std::string host_real_path(const std::string& path);

}  // namespace dos
