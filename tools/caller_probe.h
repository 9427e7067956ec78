#pragma once
// What `bbshost serve` learns about a caller's terminal at connect, as BBSes
// do at log-in, before the door starts: the telnet TERMINAL-TYPE and NAWS
// answers, and a cursor-position probe around one UTF-8 test character. A
// terminal that moves one column for it speaks UTF-8; one that moves three
// (the character's bytes as three CP437 or Latin-1 glyphs) gets the door's
// bytes as they are. Every wait is bounded, and nothing the caller answered
// is left on the line for the door to take as keys.

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

#include "platform/comm/charset_link.h"

namespace bbs {

struct CallerTerminal {
  comm::Charset charset = comm::Charset::cp437;
  std::string type;        // TERMINAL-TYPE, "" when the client named none
  int cols = 0, rows = 0;  // NAWS, 0 when the client sent no size
  std::string decided_by;  // "probe", "terminal type", "no answer" or "forced"
};

// The telnet commands and terminal replies a client sends while it is
// probed, read from its raw bytes (state kept across reads).
class ProbeReader {
 public:
  // Reads `in`; answers owed to the client go to `replies`.
  void read(std::string_view in, std::string& replies);

  bool telnet_done() const;  // TERMINAL-TYPE and NAWS answered (yes or no)
  const std::string& type() const { return type_; }
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  // Columns of the cursor-position reports received so far, in order.
  const std::vector<int>& report_cols() const { return report_cols_; }

 private:
  enum class State { data, iac, option, sub, sub_iac };
  void option(unsigned char verb, unsigned char opt, std::string& replies);
  void subnegotiation();
  void data(unsigned char b);

  State state_ = State::data;
  unsigned char verb_ = 0;
  std::string sub_;            // the subnegotiation being read
  std::string escape_;         // an escape sequence from the terminal being read
  std::bitset<512> answered_;  // WILL/WONT options, then DO/DONT ones, answered
  bool ttype_known_ = false, naws_known_ = false;
  std::string type_;
  int cols_ = 0, rows_ = 0;
  std::vector<int> report_cols_;
};

// The charset for a caller whose terminal moved `moved` columns for the
// test character (-1 when it gave no reports) and named itself `type`.
CallerTerminal decide_charset(int moved, std::string_view type);

// How long the probe waits, in milliseconds. A client that sends nothing
// at all (no telnet answer, no report) costs first_answer_ms +
// silent_report_ms before its door starts; one that answers the greeting
// but not TERMINAL-TYPE or NAWS gets its cursor requests telnet_ms after
// connect. Each of the probe's writes gets write_ms at most, and one the
// caller does not take in that time is left (the door then finds the
// caller's line as it is).
struct ProbeTimes {
  int first_answer_ms = 300;   // for the client's first byte, from connect
  int telnet_ms = 400;         // for both answers, from connect, once it spoke
  int silent_report_ms = 300;  // for the reports from a client still silent
  int report_ms = 2500;        // for them from one that spoke; 3 times that
                               // when it named its terminal type
  int write_ms = 1500;         // for each of the probe's own writes
};

// Probes the caller on telnet socket `fd`.
CallerTerminal probe_caller(int fd, const ProbeTimes& times = {});

}  // namespace bbs
