#pragma once
// Running the reference tools (unzip, lhasa, lsar, unar, zip) on an argument
// vector with posix_spawnp: no shell sees any argument, standard input is
// /dev/null, and the tool is found along PATH.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace archivers {

struct ToolResult {
  bool started = false;  // false when the tool could not be found or started
  int status = -1;       // exit status; -1 when it died of a signal
  std::string output;    // standard output and standard error, as they came
};

// Runs the tool to its end and keeps what it printed (at most `limit` bytes;
// the rest is read and dropped).
ToolResult run_tool(const std::vector<std::string>& argv, std::size_t limit = 16u << 20);

// Runs the tool with its standard output handed to `sink` piece by piece and
// its standard error dropped. When `sink` returns false the tool is stopped.
// Returns the exit status as run_tool does; `started` says whether it ran.
int run_tool_streaming(const std::vector<std::string>& argv,
                       const std::function<bool(const char*, std::size_t)>& sink, bool& started);

}  // namespace archivers
