#pragma once
// Sending one file to a caller by ZMODEM: lrzsz's `sz` (the Debian package
// lrzsz) runs on a socket pair of ours, and its bytes are relayed to the
// caller's line and back, through telnet (255 doubled out, commands taken
// out of what comes in, binary mode asked for) or as they are on a raw
// socket or serial line. Every wait has a time limit: sz's own time-outs,
// sz's --stop-at for the whole transfer, and a watch of ours that stops sz
// (by its pid) when the caller's program does not start, when no byte moves
// for too long, when the whole transfer takes too long, or when the
// caller's line is gone.

#include <termios.h>

#include <cstdint>
#include <functional>
#include <string>

namespace bbs {

// The program that sends, looked up along PATH.
inline constexpr const char* kZmodemSender = "sz";

struct ZmodemLine {
  int fd = -1;          // the caller's line
  bool telnet = false;  // the line speaks telnet
};

struct ZmodemLimits {
  int idle_ms = 60000;  // no byte either way for this long: sz is stopped
  // No ZMODEM header from the caller's side since sz started, this long:
  // their program has not started the download (sz alone would go on asking
  // for minutes, each of its questions a byte that moved; keys typed on a
  // terminal without ZMODEM do not count).
  int start_ms = 60000;
  int sz_timeout_ds = 100;  // sz's own wait for each answer, in tenths of a second (sz -t)
  // The whole transfer: sz --stop-at, and the watch a little after it.
  int total_ms = 120000;
  int write_ms = 30000;  // each write to the caller within this, or the line is dropped
};

// How long a transfer of `bytes` may take in all: two minutes, and as long
// again as the file takes at 2400 bps (240 bytes a second).
int zmodem_total_ms(std::uintmax_t bytes);

enum class ZmodemResult {
  sent,         // sz ended with status 0: the caller's program took the file
  failed,       // sz ended otherwise (the caller cancelled, or sz gave up)
  stalled,      // no byte moved for idle_ms: sz stopped
  not_started,  // no ZMODEM header came from the caller's side within start_ms: sz stopped
  too_long,     // the whole transfer took longer than total_ms: sz stopped
  caller_gone,  // the caller's line hung up: sz stopped
  dropped,      // the caller took none of sz's bytes within write_ms: line dropped, sz stopped
  stopped,      // `stop` said so (this process was told to end): sz stopped
  no_sender,    // sz could not be started
};

struct ZmodemOutcome {
  ZmodemResult result = ZmodemResult::failed;
  int sz_exit = -1;  // sz's exit code (128 + signal), -1 when it was not started
};

// A serial line (a terminal) in raw mode, eight bits and nothing
// translated, for this object's life; any other descriptor is left as it is.
class RawSerialLine {
 public:
  explicit RawSerialLine(int fd);
  ~RawSerialLine();
  RawSerialLine(const RawSerialLine&) = delete;
  RawSerialLine& operator=(const RawSerialLine&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

// Whether `program` is an executable file along PATH.
bool program_on_path(const std::string& program);

// Sends the file at `host_path` (sz is started in its folder, with its bare
// name: the caller's program gets no path) to the caller on `line`. A
// serial line is in raw mode meanwhile. Stopped transfers end with
// ZMODEM's cancel sequence to the caller (unless the line is gone), so that
// their program stops too. `stop`, asked between waits (a signal cuts a wait
// short), ends the transfer as `stopped` once it says so.
ZmodemOutcome zmodem_send(const std::string& host_path, const ZmodemLine& line,
                          const ZmodemLimits& limits, const std::function<bool()>& stop = {});

// How the outcome reads in a line of the log or to the caller, after "not
// sent: " ("the transfer was cancelled or failed (sz exit 128)", "no byte
// moved for 60 seconds"); "sent" for a sent one.
std::string zmodem_outcome_text(const ZmodemOutcome& outcome, const ZmodemLimits& limits);

}  // namespace bbs
