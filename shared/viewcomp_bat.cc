/*
 * Builds the batch text by splitting the directory after its two-character drive, since CD alone
 * does not switch drives.
 */
#include "shared/viewcomp_bat.h"

namespace shared {

std::string encode_viewcomp_bat(std::string_view bbs_dir) {
  std::string out = "@ECHO OFF\r\n";
  out += bbs_dir.substr(0, 2);
  out += "\r\nCD";
  // substr(2) would throw on a shorter string.
  if (bbs_dir.size() > 2) out += bbs_dir.substr(2);
  out += "\r\nARKSCOPE %1\r\n";
  return out;
}

std::string viewcomp_bat_path(std::string_view bbs_dir) {
  return std::string(bbs_dir) + "\\" + kViewcompBatName;
}

}  // namespace shared
