#pragma once
// The banner lines the stand-ins print first (no line ends), one program's
// lines after another's.

#include <string_view>

namespace archivers {

inline constexpr std::string_view kZipBanner[] = {
    "PKUNZIP  ZIP extract utility  version 1.10 for this host",
    "Lists, tests and extracts ZIP archives of PKZIP 1.x and 2.x."};
inline constexpr std::string_view kPkzipBanner =
    "PKZIP  ZIP compression utility  version 1.10 for this host";
inline constexpr std::string_view kPakBanner =
    "PAK  ARC/PAK archive utility  version 2.51 for this host";
inline constexpr std::string_view kIceBanner[] = {
    "ICE  LZH archive utility  version 1.14 for this host",
    "Lists, tests and extracts LZH archives (-lh0- to -lh7-)."};

}  // namespace archivers
