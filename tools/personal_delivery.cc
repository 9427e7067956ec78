/*
 * Offers a caller the personal archive and sends it when the answer is Y.
 * hand_over_personal_archive uses the door's notice as the trigger and looks the archive up on
 * disk; deliver_personal_archive then checks for the sender, shows the offer, reads the answer and
 * runs the transfer. Screen text and the reading of the answer go through CallerSide, which hides
 * the character set and telnet; the transfer gets the bare descriptor. Signals are turned into a
 * flag for the length of a delivery, so each stage can stop and still report how it ended.
 */
#include "tools/personal_delivery.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>

#include "platform/comm/charset_link.h"
#include "platform/comm/telnet.h"
#include "platform/dos/ascii.h"
#include "platform/dos/dos.h"
#include "platform/dos/time_limit.h"
#include "shared/arkscope_cfg.h"
#include "tools/caller_line.h"
#include "tools/host_node.h"
#include "tools/host_signals.h"

namespace bbs {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kCrLf = "\r\n";

// 1234567 as "1,234,567".
std::string grouped(std::uintmax_t n) {
  // Works from the right, so a comma put in does not shift the places still to come: 1234567
  // becomes 1234,567 and then 1,234,567.
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// The caller's line as the offer uses it: text out (CP437 turned into the
// caller's character set, 255 doubled on telnet), keys in (telnet commands
// taken out and answered).
class CallerSide {
 public:
  // Keeps a reference to `line`, which must outlive this object.
  CallerSide(const DeliveryLine& line, int write_ms) : line_(line), write_ms_(write_ms) {}

  CallerWrite show(std::string_view cp437) {
    // The character set comes first and the telnet escape last, because the doubling of 255 has to
    // apply to the bytes that really go out.
    const std::string bytes = line_.utf8 ? comm::cp437_to_terminal(cp437) : std::string(cp437);
    return write_to_caller(line_.fd, line_.telnet ? comm::telnet_escape(bytes) : bytes, write_ms_);
  }

  // The caller's keys read within `wait_ms` (0: only what is there now),
  // false once the line is gone.
  bool keys(std::string& into, int wait_ms) {
    pollfd fd = {line_.fd, POLLIN, 0};
    const int ready = ::poll(&fd, 1, wait_ms);
    // An interrupted poll counts as a line still there with no keys, which lets read_answer go
    // round and see the signal.
    if (ready <= 0) return ready == 0 || errno == EINTR;
    char buf[1024];
    const ssize_t got = ::read(line_.fd, buf, sizeof buf);
    // A hang-up also makes poll report the line ready; the read of 0 bytes is what tells it apart
    // from keys.
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) return false;
    if (got < 0) return true;
    const std::string_view bytes(buf, static_cast<std::size_t>(got));
    if (!line_.telnet) {
      into.append(bytes);
      return true;
    }
    std::string replies;
    // One decoder serves successive reads, as a telnet command can be split between two of them.
    decoder_.decode(bytes, into, replies);
    // A reply that cannot be written means the line is gone, even if keys were decoded from the
    // same read.
    return replies.empty() || write_to_caller(line_.fd, replies, write_ms_) == CallerWrite::sent;
  }

  // Passes over what the caller typed before now (a bounded amount).
  bool pass_over_typed() {
    std::string ignored;
    // At most 64 reads of 1024 bytes, so a caller who sends without pause cannot hold up the
    // offer. Telnet commands among the bytes are still answered.
    for (int reads = 0; reads < 64; ++reads) {
      pollfd fd = {line_.fd, POLLIN, 0};
      if (::poll(&fd, 1, 0) <= 0) return true;
      if (!keys(ignored, 0)) return false;
    }
    return true;
  }

 private:
  const DeliveryLine& line_;
  int write_ms_;
  comm::TelnetDecoder decoder_;
};

enum class Answer { yes, no, none, gone, stopped };

// Waits for the first Y or N in either case and ignores other keys, so "xqN" is a no. The limit
// runs from the start and is not renewed by a key: with 60000 ms, an x after 45000 leaves 15000
// for the next wait.
Answer read_answer(CallerSide& caller, int limit_ms, const HostSignals& signals) {
  const Clock::time_point start = Clock::now();
  for (;;) {
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // Looked at before the time limit, so a signal that comes as time runs out is reported as a
    // stop.
    if (signals.requested()) return Answer::stopped;
    if (waited >= limit_ms) return Answer::none;
    std::string typed;
    if (!caller.keys(typed, static_cast<int>(limit_ms - waited))) return Answer::gone;
    for (char c : typed) {
      if (c == 'Y' || c == 'y') return Answer::yes;
      if (c == 'N' || c == 'n') return Answer::no;
    }
  }
}

std::string line_of(std::string_view text) { return " " + std::string(text) + kCrLf; }

}  // namespace

// Gives the first name in the listing that is an archive with a known length. A DOS error in the
// listing counts as no archive.
std::optional<PersonalArchive> find_personal_archive(const dos::Dos& dos, const Bbs& node) {
  if (node.myfile_path == shared::kPersonalOff || node.myfile_path.empty()) return std::nullopt;
  const std::string& base = node.myfile_path;
  const std::size_t cut = base.find_last_of('\\');
  // Keeps the backslash, as the listed names are joined straight onto it: C:\UP\MYFILE03. gives
  // C:\UP\. A base without a backslash gives an empty folder.
  const std::string folder = cut == std::string::npos ? std::string() : base.substr(0, cut + 1);
  std::vector<std::string> names;
  try {
    names = dos.list_matching(base + "*");
  } catch (const dos::DosError&) {
    return std::nullopt;
  }
  for (const std::string& name : names) {
    if (!is_archive_name(name)) continue;
    const std::string path = folder + name;
    try {
      const auto size = dos.file_length(path);
      if (!size) continue;
      // The name is put in capitals for the screen and the log, while host_path keeps the spelling
      // on disk, which the transfer needs to open the file.
      return PersonalArchive{dos.resolve(path), dos::ascii_upper(name), *size};
    } catch (const dos::DosError&) {
    }
  }
  return std::nullopt;
}

std::string offer_text(const PersonalArchive& archive, bool colour) {
  std::string out = colour ? "\x1b[0m\x1b[2J\x1b[H" : "\x0c";
  out += kCrLf;
  out += line_of("YOUR PERSONAL ARCHIVE");
  out += kCrLf;
  out += line_of(archive.name + ", " + grouped(archive.size) +
                 " bytes: the members you copied into it with C.");
  out += line_of("It can be sent to you now by ZMODEM; it is not kept for a later call:");
  out += line_of("your next call on this node deletes it.");
  out += kCrLf;
  // No line end here: the cursor waits after the question, and the Y or N written later lands
  // beside it.
  out += " Download " + archive.name + " now by ZMODEM (Y/N)? ";
  return out;
}

Delivery deliver_personal_archive(const PersonalArchive& archive, const DeliveryLine& line,
                                  const DeliveryLimits& limits, std::ostream& log,
                                  const std::string& log_prefix) {
  const std::string& name = archive.name;
  // Destroyed in reverse order, so the line gets its modes back while the signals are still held.
  HostSignals signals;
  RawSerialLine raw(line.fd);
  CallerSide caller(line, limits.write_ms);
  // True only when the text went out whole. A write given up at the time limit is logged here, so
  // callers need not do it.
  const auto said = [&](CallerWrite written) {
    if (written == CallerWrite::dropped)
      log << log_prefix << "line dropped: " << dropped_text(limits.write_ms) << "\n";
    return written == CallerWrite::sent;
  };
  // Logs first and then tells the caller, so the log has its line even if the write fails. An
  // empty `to_caller` is for a line that is gone or a delivery being stopped. `how` comes back
  // unchanged.
  const auto not_sent = [&](Delivery how, const std::string& why, const std::string& to_caller) {
    log << log_prefix << name << " not sent: " << why << "\n";
    if (!to_caller.empty()) said(caller.show(to_caller));
    return how;
  };

  // Checked before the offer, so the caller is not asked a question whose Y could not be honoured.
  if (!program_on_path(kZmodemSender))
    return not_sent(Delivery::no_sender,
                    std::string(kZmodemSender) + " (Debian package lrzsz) is not installed",
                    std::string(kCrLf) + line_of(name + " cannot be sent: this board has no "
                                                        "ZMODEM sender."));
  // The order matters: early keys are thrown away before the question appears, or a Y typed during
  // the door would start a transfer.
  if (!caller.pass_over_typed() || !said(caller.show(offer_text(archive, line.colour))))
    return not_sent(Delivery::gone, "the caller was gone before the offer", "");

  switch (read_answer(caller, limits.answer_ms, signals)) {
    case Answer::gone:
      return not_sent(Delivery::gone, "the caller was gone before an answer", "");
    case Answer::stopped:
      // Shares its result with a hang-up; only the log tells the two apart.
      return not_sent(Delivery::gone, "told to end (a signal) before an answer", "");
    case Answer::none:
      return not_sent(
          Delivery::unanswered, "no answer within " + dos::seconds_text(limits.answer_ms),
          std::string(kCrLf) + line_of("No answer within " + dos::seconds_text(limits.answer_ms) +
                                       ": " + name + " not sent."));
    case Answer::no:
      return not_sent(Delivery::declined, "the caller said no",
                      std::string("N") + kCrLf + line_of(name + " not sent, as you asked."));
    case Answer::yes:
      break;
  }
  if (!said(caller.show(std::string("Y") + kCrLf + kCrLf +
                        line_of("Sending " + name + " by ZMODEM.") +
                        line_of("Start your download now if your terminal does not start it "
                                "by itself."))))
    return not_sent(Delivery::gone, "the caller was gone before the transfer", "");

  ZmodemLimits z;
  z.idle_ms = limits.idle_ms;
  z.start_ms = limits.start_ms;
  z.write_ms = limits.write_ms;
  // The limit for the whole transfer follows from the archive's size, unlike the other three.
  z.total_ms = zmodem_total_ms(archive.size);
  const ZmodemOutcome outcome = zmodem_send(archive.host_path, {line.fd, line.telnet}, z,
                                            [&] { return signals.requested(); });
  const std::string how = zmodem_outcome_text(outcome, z);
  if (outcome.result != ZmodemResult::sent) {
    // After a hang-up or a dropped line there is nobody to tell, so only the log gets the reason.
    const bool line_there =
        outcome.result != ZmodemResult::caller_gone && outcome.result != ZmodemResult::dropped;
    if (outcome.result == ZmodemResult::dropped)
      log << log_prefix << "line dropped: " << dropped_text(limits.write_ms) << "\n";
    return not_sent(Delivery::failed, how,
                    line_there ? std::string(kCrLf) + line_of(name + " not sent: " + how + ".")
                               : std::string());
  }
  log << log_prefix << name << " (" << archive.size << " bytes) sent by ZMODEM\n";
  // The result of this write does not change the outcome: the file has already been taken.
  said(caller.show(std::string(kCrLf) + line_of(name + " sent.")));
  return Delivery::sent;
}

void hand_over_personal_archive(const dos::Dos& dos, const Bbs& node, const DeliveryLine& line,
                                const DeliveryLimits& limits, std::ostream& log,
                                const std::string& log_prefix) {
  std::string notice;
  try {
    // Only whether the notice has any content matters below; its text is not passed on. One that
    // cannot be read means there is nothing to hand over.
    notice = dos.read_file(node_notice_path(node), 64 * 1024);
  } catch (const dos::DosError&) {
    return;
  }
  if (notice.empty()) return;
  if (const auto archive = find_personal_archive(dos, node)) {
    deliver_personal_archive(*archive, line, limits, log, log_prefix);
    return;
  }
  // Logged before the caller is told, so the record does not depend on the line still being there.
  log << log_prefix << "the personal archive the door made is not there any more; nothing sent\n";
  CallerSide caller(line, limits.write_ms);
  if (caller.show(std::string(kCrLf) +
                  line_of("Your personal archive is not there any more: nothing can be sent.")) ==
      CallerWrite::dropped)
    log << log_prefix << "line dropped: " << dropped_text(limits.write_ms) << "\n";
}

}  // namespace bbs
