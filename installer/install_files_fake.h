#pragma once
// The installer's file system in memory, for tests: files by name, a
// current directory to report, and writes that can be made to fail.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "installer/install_files.h"

namespace installer {

class MemoryInstallFiles : public InstallFiles {
 public:
  std::string directory = "C:\\BBS";
  std::map<std::string, std::string> files;  // by the name or path as asked
  std::set<std::string> failing;             // paths whose writes fail
  std::vector<std::string> written;          // paths written, in order

  std::string current_directory() override { return directory; }
  ReadOutcome read_start(std::string_view name, std::size_t limit) override {
    ReadOutcome out;
    auto it = files.find(std::string(name));
    if (it == files.end()) return out;
    out.opened = true;
    out.bytes = it->second.substr(0, limit);
    return out;
  }
  std::string write_whole(std::string_view dos_path, std::string_view bytes) override {
    std::string path(dos_path);
    if (failing.count(path)) return path + ": disk full";
    files[path] = std::string(bytes);
    written.push_back(path);
    return "";
  }
};

}  // namespace installer
