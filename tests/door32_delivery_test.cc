// The personal archive reaching its caller on a board that writes
// DOOR32.SYS. The test is both sides: a small loopback BBS of its own that
// accepts the caller's TCP connection, writes door32.sys for it and runs
// `bbshost door32` with the socket inherited, as a Linux BBS runs a door;
// and the caller, a client that speaks telnet (or nothing, on a raw
// socket) and gives the download to lrzsz's rz, as a terminal program
// would. The caller takes two members with C, presses Q and answers the
// host's offer.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/dos/spawn.h"
#include "tests/demo_call.h"
#include "tools/zmodem_caller_for_test.h"
#include "tools/zmodem_send.h"

namespace e2e {
namespace {

using bbs::testing::ZmodemCaller;

// A Linux BBS on 127.0.0.1 that hands each caller to the door32 command.
class LoopbackBbs {
 public:
  explicit LoopbackBbs(const DemoBbs& board) : board_(board) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof at;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&at), len) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &len) != 0) {
      ADD_FAILURE() << "no loopback listener";
      return;
    }
    port_ = ntohs(at.sin_port);
  }
  ~LoopbackBbs() {
    if (door_ > 0 && exit_within(door_, 1) == -2) ADD_FAILURE() << "bbshost door32 still ran";
    ::close(listener_);
  }

  // The caller's end of a new connection.
  int dial() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(port_);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
      ADD_FAILURE() << "no connect";
    return fd;
  }

  // Takes the waiting caller: door32.sys for node 1 with comm type 2
  // (telnet) or 1 (the raw socket as the line) and the connection's
  // descriptor, then the door command with that descriptor left open and
  // its standard error in a log of the BBS's.
  void answer(bool telnet, const std::string& archive) {
    const int line = ::accept(listener_, nullptr, nullptr);  // inherited by the door command
    ASSERT_GE(line, 0);
    const std::string drop = board_.host("door32.sys");
    std::ofstream(drop, std::ios::binary)
        << (telnet ? "2" : "1") << "\r\n"
        << line
        << "\r\n38400\r\nLoopback BBS 1.0\r\n7\r\nAda Lovelace\r\nada\r\n10\r\n45\r\n1\r\n1\r\n";
    dos::SpawnRequest r;
    r.argv = {bin_dir() + "/bbshost", "door32", board_.root(), drop, archive};
    r.in = dos::Redirect::to_file("/dev/null");
    r.out = dos::Redirect::to_file(log_path());
    r.err = dos::Redirect::to_file(log_path());
    door_ = dos::spawn(r);
    ::close(line);  // the BBS's copy: the door command has the line now
    ASSERT_GT(door_, 0);
  }

  // The door command's exit code, once it has ended.
  int door_exit() {
    const int code = exit_within(door_, 60000);
    door_ = -1;
    return code;
  }
  std::string log_path() const { return board_.host("door32.log"); }

 private:
  const DemoBbs& board_;
  int listener_ = -1;
  int port_ = 0;
  pid_t door_ = -1;
};

// The caller's end of the connection, hung up when the test is done.
struct Line {
  int fd;
  explicit Line(int f) : fd(f) {}
  ~Line() { ::close(fd); }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
};

// Sends a key until `reaction` shows after what was shown before it, as a
// caller presses a key again when nothing happens.
::testing::AssertionResult key(ZmodemCaller& caller, const std::string& k,
                               const std::string& reaction) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::size_t from = caller.screen().size();
    caller.send(k);
    if (caller.wait_for(reaction, 3000, from)) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no " << reaction << " after " << k << "\n"
                                       << tail(caller.screen());
}

// The caller's C: members 1 and 2 of the archive into MYFILE01.ZIP, then Q.
void take_two_members_and_quit(ZmodemCaller& caller) {
  ASSERT_TRUE(caller.wait_for(kPrompt, 30000)) << tail(caller.screen());
  ASSERT_TRUE(key(caller, "c", kNumberPrompt));
  ASSERT_TRUE(key(caller, "1", "1"));
  ASSERT_TRUE(key(caller, "\r", kQuestion));
  ASSERT_TRUE(key(caller, "y", kNumberPrompt));
  ASSERT_TRUE(key(caller, "2", "2"));
  ASSERT_TRUE(key(caller, "\r", kQuestion));
  ASSERT_TRUE(key(caller, "n", kPrompt));
  ASSERT_TRUE(key(caller, "q", " Thank's for using ARKSCOPE / Returning to THE DEMO BOARD"));
}

const std::string kOffer = " Download MYFILE01.ZIP now by ZMODEM (Y/N)? ";

struct Row {
  const char* what;
  bool telnet;
  char answer;
};

class Door32Delivery : public ::testing::TestWithParam<Row> {};

TEST_P(Door32Delivery, TheCallerIsOfferedThePersonalArchiveAndGetsItByZmodemOnY) {
  if (!bbs::program_on_path("sz") || !bbs::program_on_path("rz"))
    GTEST_SKIP() << "sz and rz (Debian package lrzsz) are not installed; ./run installs them";
  const Row& row = GetParam();
  DemoBbs board;
  make_zip(board, "TEN.ZIP", 10);
  LoopbackBbs bbs(board);
  const Line line(bbs.dial());
  ZmodemCaller caller(line.fd, row.telnet);
  ASSERT_NO_FATAL_FAILURE(bbs.answer(row.telnet, "TEN.ZIP"));
  ASSERT_NO_FATAL_FAILURE(take_two_members_and_quit(caller));

  // The host's offer, after the door: a clear screen, what it is and its
  // size, and no word of a password this board never gave.
  const std::size_t quit = caller.screen().rfind("Returning to THE DEMO BOARD");
  ASSERT_TRUE(caller.wait_for(kOffer, 30000, quit)) << tail(caller.screen());
  const std::string personal = board.host("BBS/MYF/MYFILE01.ZIP");
  ASSERT_TRUE(host_file_exists(personal));
  const std::string offer = caller.screen().substr(quit);
  EXPECT_NE(offer.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(offer.find(" MYFILE01.ZIP, " + std::to_string(std::filesystem::file_size(personal)) +
                       " bytes: the members you copied into it with C.\r\n"),
            std::string::npos)
      << offer;
  EXPECT_EQ(offer.find("password"), std::string::npos) << offer;

  const std::string down = board.host("caller-downloads");
  std::filesystem::create_directories(down);
  const std::size_t from = caller.screen().size();
  caller.send(std::string(1, row.answer));
  if (row.answer == 'Y') {
    EXPECT_EQ(caller.receive(down, from), 0) << tail(caller.screen());
    EXPECT_TRUE(caller.wait_closed()) << tail(caller.screen());
    EXPECT_NE(caller.screen().find(" MYFILE01.ZIP sent.\r\n", from), std::string::npos)
        << tail(caller.screen());
    const std::string got = down + "/MYFILE01.ZIP";
    ASSERT_TRUE(host_file_exists(got));
    EXPECT_EQ(read_host_file(got), read_host_file(personal));
    EXPECT_EQ(shell_output("unzip -tq " + quoted(got) + " >/dev/null && echo whole"), "whole\n");
    EXPECT_EQ(shell_output("zipinfo -1 " + quoted(got)), "M0001.TXT\nM0002.TXT\n");
    const std::string ten = board.host("FILES/GENERAL/TEN.ZIP");
    for (const char* member : {"M0001.TXT", "M0002.TXT"}) {
      EXPECT_EQ(shell_output("unzip -p " + quoted(got) + " " + member),
                shell_output("unzip -p " + quoted(ten) + " " + member))
          << member;
    }
    EXPECT_EQ(bbs.door_exit(), 0);
    EXPECT_NE(read_host_file(bbs.log_path())
                  .find("bbshost door32: node 1: MYFILE01.ZIP (" +
                        std::to_string(std::filesystem::file_size(personal)) +
                        " bytes) sent by ZMODEM\n"),
              std::string::npos)
        << read_host_file(bbs.log_path());
  } else {
    EXPECT_TRUE(caller.wait_closed()) << tail(caller.screen());
    EXPECT_EQ(caller.screen().substr(from), "N\r\n MYFILE01.ZIP not sent, as you asked.\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(down));
    EXPECT_EQ(bbs.door_exit(), 0);
    EXPECT_NE(read_host_file(bbs.log_path())
                  .find("bbshost door32: node 1: MYFILE01.ZIP not sent: the caller said no\n"),
              std::string::npos)
        << read_host_file(bbs.log_path());
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, Door32Delivery,
                         ::testing::Values(Row{"TelnetYes", true, 'Y'}, Row{"TelnetNo", true, 'N'},
                                           Row{"RawYes", false, 'Y'}, Row{"RawNo", false, 'N'}),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.what; });

}  // namespace
}  // namespace e2e
