#pragma once
// The host's one way to write to a caller: a message goes out whole within
// the line's time limit, or the line is dropped. A caller who stops reading
// (a frozen client, a dead connection that still acknowledges) thus holds
// a node for that long at most, never for as long as they stay connected.

#include <string>
#include <string_view>

namespace bbs {

enum class CallerWrite {
  sent,     // all of it went out
  dropped,  // the caller took too little of it in time: the line is hung up
  gone,     // the caller had hung up already
};

// The caller's time limit: DOS_LINE_TIMEOUT (platform/dos/time_limit.h),
// 30 seconds by default; a bad value is named on standard error, as
// `program` says it, and the default taken.
int caller_time_limit_ms(std::string_view program);

// Writes `bytes` to the caller on `fd` within `limit_ms` in all. When the
// time runs out the line is shut down both ways (a socket: the caller sees
// the hang-up, and anything of ours still waiting on the caller's line
// ends), and nothing more is written.
CallerWrite write_to_caller(int fd, std::string_view bytes, int limit_ms);

// How the sysop is told of a dropped line: "the caller did not read within
// 30 seconds", the limit in seconds (fractions kept: "0.5 seconds").
std::string dropped_text(int limit_ms);

}  // namespace bbs
