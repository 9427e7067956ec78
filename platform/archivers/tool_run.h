#pragma once
// Running the reference tools (unzip, lhasa, lsar, unar, zip) on an argument
// vector with posix_spawnp: no shell sees any argument, standard input is
// /dev/null, and the tool is found along PATH. While the stand-in waits on a
// tool it lets the stop signals in (see stop_signals.h): the tool gets them
// too and the wait ends.

#include <cstddef>
#include <cstdint>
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
// the rest is dropped). The tool writes into a file in memory, not a pipe,
// so a tool that flushes every few bytes never waits on the stand-in.
// `pass_fd`, when not -1, is the tool's descriptor 3 (a copy in memory,
// see TempFile), here and below.
ToolResult run_tool(const std::vector<std::string>& argv, std::size_t limit = 16u << 20,
                    int pass_fd = -1);

// Runs the tool with its standard output on `out_fd` (a file of the
// stand-in's) and its standard error dropped; no file the tool writes may
// grow past `size_limit` bytes (0: no limit of ours): a write past it fails,
// so a member that makes more than it should stops there, whatever the disk
// holds. Returns the exit status as run_tool does; `started` says whether
// it ran.
int run_tool_into(const std::vector<std::string>& argv, int out_fd, std::uint64_t size_limit,
                  bool& started, int pass_fd = -1);

// Runs the tool with its standard output handed to `sink` piece by piece and
// its standard error dropped. When `sink` returns false the tool is stopped.
// Returns the exit status as run_tool does; `started` says whether it ran.
int run_tool_streaming(const std::vector<std::string>& argv,
                       const std::function<bool(const char*, std::size_t)>& sink, bool& started,
                       int pass_fd = -1);

}  // namespace archivers
