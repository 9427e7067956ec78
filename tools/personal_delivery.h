#pragma once
// The personal archive handed to its caller by the host, on a board that
// cannot take the door's hand-off (a DOOR32.SYS board reads no
// FILESPEC.DAT): after the door, before the caller goes back to the BBS, a
// screen says what the archive is and how big, asks Y or N, and on Y sends
// it by ZMODEM (zmodem_send.h). What the door's notice says of a logon
// password is not shown: such a board gives the door none. Each outcome
// but a sent archive is one line to the caller; every outcome is one line
// of the log.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "shared/bbs_model.h"
#include "tools/zmodem_send.h"

namespace dos {
class Dos;
}

namespace bbs {

struct PersonalArchive {
  std::string host_path;
  std::string name;  // MYFILE01.ZIP
  std::uintmax_t size = 0;
};

// The personal archive on `node` (its ARKSCOPE.CFG's MYFILEnn. with the
// extension the door gave it): a regular file, or nothing.
std::optional<PersonalArchive> find_personal_archive(const dos::Dos& dos, const Bbs& node);

struct DeliveryLine {
  int fd = -1;
  bool telnet = false;
  bool utf8 = false;   // the caller's terminal takes UTF-8: the screen's CP437 turned into it
  bool colour = true;  // ANSI: the screen is cleared with ESC [2J, else with a form feed
};

struct DeliveryLimits {
  int answer_ms = 60000;  // the caller's Y or N
  int write_ms = 30000;   // each write to the caller (caller_line.h)
  int idle_ms = 60000;    // the transfer: no byte either way for this long ends it
  int start_ms = 60000;   // the transfer: nothing from the caller's download this long ends it
};

enum class Delivery {
  sent,
  declined,    // the caller said N
  unanswered,  // no Y or N within answer_ms
  failed,      // the transfer did not end with the file taken
  no_sender,   // sz is not installed: nothing offered
  gone,        // the caller hung up, or the line was dropped, before an answer
};

// The offer: a clear screen, the archive's name, size and what it holds,
// and the question, in CP437 (plain ASCII).
std::string offer_text(const PersonalArchive& archive, bool colour);

// Offers `archive` to the caller on `line`, reads the answer and sends it.
// What the caller typed before the offer is passed over. The log gets one
// line, each starting with `log_prefix` ("bbshost door32: node 3: ").
Delivery deliver_personal_archive(const PersonalArchive& archive, const DeliveryLine& line,
                                  const DeliveryLimits& limits, std::ostream& log,
                                  const std::string& log_prefix);

// The door's notice (VIEWCOMP.DAT) on `node` names a personal archive
// made this call: it goes to the caller as deliver_personal_archive says,
// or, gone since, the caller is told so in one line. Nothing for an empty
// notice. Logged as there.
void hand_over_personal_archive(const dos::Dos& dos, const Bbs& node, const DeliveryLine& line,
                                const DeliveryLimits& limits, std::ostream& log,
                                const std::string& log_prefix);

}  // namespace bbs
