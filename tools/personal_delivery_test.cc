#include "tools/personal_delivery.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "platform/dos/dos.h"
#include "platform/dos/temp_dir_for_test.h"
#include "tools/zmodem_caller_for_test.h"

namespace bbs {
namespace {

using testing::ZmodemCaller;

bool have_lrzsz() { return program_on_path("sz") && program_on_path("rz"); }

#define SKIP_WITHOUT_LRZSZ()                                             \
  if (!have_lrzsz())                                                     \
  GTEST_SKIP() << "sz and rz (Debian package lrzsz) are not installed; " \
                  "./run installs them"

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Bytes a telnet or a line discipline would mangle: every 255, CR NUL and
// CR LF among random bytes.
std::string awkward_bytes(std::size_t size) {
  std::mt19937 rng(7);
  std::string out;
  while (out.size() < size) {
    switch (rng() % 8) {
      case 0:
        out += "\xff\xff\xff";
        break;
      case 1:
        out += std::string("\r\0", 2);
        break;
      case 2:
        out += "\r\n";
        break;
      case 3:
        out += "\x18\x18\x11\x13";
        break;  // CAN, XON, XOFF
      default:
        out.push_back(static_cast<char>(rng()));
        break;
    }
  }
  out.resize(size);
  return out;
}

// One offer on a socket pair: the host's end given to the delivery in a
// thread of its own, the caller's end to the test.
struct Offer {
  dos::testing::TempDir dir;
  PersonalArchive archive;
  DeliveryLimits limits;
  int fds[2] = {-1, -1};
  bool telnet = false;
  std::ostringstream log;
  Delivery result = Delivery::gone;
  std::thread host;

  Offer(bool telnet_line, const std::string& bytes) : telnet(telnet_line) {
    dir.write("up/MYFILE03.ZIP", bytes);
    std::filesystem::create_directories(dir / "down");
    archive = {dir / "up/MYFILE03.ZIP", "MYFILE03.ZIP", bytes.size()};
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  }
  // A serial line instead: the caller on a pseudo-terminal's master, the
  // host on its terminal side, in its ordinary (cooked, echoing) modes.
  void use_terminal() {
    ::close(fds[0]);
    ::close(fds[1]);
    fds[0] = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(fds[0], 0);
    ASSERT_EQ(::grantpt(fds[0]), 0);
    ASSERT_EQ(::unlockpt(fds[0]), 0);
    fds[1] = ::open(::ptsname(fds[0]), O_RDWR | O_NOCTTY);
    ASSERT_GE(fds[1], 0);
  }
  void start() {
    host = std::thread([this] {
      result =
          deliver_personal_archive(archive, {fds[1], telnet, false, true}, limits, log, "node 3: ");
    });
  }
  Delivery finish() {
    if (host.joinable()) host.join();
    return result;
  }
  ~Offer() {
    if (fds[0] >= 0) ::close(fds[0]);
    finish();
    ::close(fds[1]);
  }
};

const std::string kQuestion = "Download MYFILE03.ZIP now by ZMODEM (Y/N)? ";

TEST(PersonalDelivery, YesSendsTheFileWholeOverTelnetAndRaw) {
  SKIP_WITHOUT_LRZSZ();
  for (bool telnet : {true, false}) {
    const std::string bytes = awkward_bytes(300 * 1000);
    Offer offer(telnet, bytes);
    offer.start();
    ZmodemCaller caller(offer.fds[0], telnet);
    ASSERT_TRUE(caller.wait_for(kQuestion)) << caller.screen();
    EXPECT_NE(caller.screen().find("\x1b[2J"), std::string::npos);
    EXPECT_NE(caller.screen().find(
                  "MYFILE03.ZIP, 300,000 bytes: the members you copied into it with C.\r\n"),
              std::string::npos)
        << caller.screen();
    EXPECT_EQ(caller.screen().find("password"), std::string::npos);
    const std::size_t from = caller.screen().size();
    caller.send("y");
    EXPECT_EQ(caller.receive(offer.dir / "down", from), 0) << "telnet " << telnet;
    EXPECT_TRUE(caller.wait_for(" MYFILE03.ZIP sent.\r\n", 20000, from)) << caller.screen();
    EXPECT_EQ(offer.finish(), Delivery::sent);
    EXPECT_EQ(offer.log.str(), "node 3: MYFILE03.ZIP (300000 bytes) sent by ZMODEM\n");
    EXPECT_TRUE(read_file(offer.dir / "down/MYFILE03.ZIP") == bytes) << "telnet " << telnet;
  }
}

TEST(PersonalDelivery, EveryOtherAnswerIsOneLineAndALogLineAndSendsNothing) {
  SKIP_WITHOUT_LRZSZ();
  struct Row {
    const char* what;
    std::string keys;  // after the offer; none: no answer
    Delivery result;
    std::string line;
    std::string logged;
  } rows[] = {
      {"N", "xqN", Delivery::declined, "N\r\n MYFILE03.ZIP not sent, as you asked.\r\n",
       "node 3: MYFILE03.ZIP not sent: the caller said no\n"},
      {"n", "n", Delivery::declined, "N\r\n MYFILE03.ZIP not sent, as you asked.\r\n",
       "node 3: MYFILE03.ZIP not sent: the caller said no\n"},
      {"no answer", "", Delivery::unanswered,
       "\r\n No answer within 0.5 seconds: MYFILE03.ZIP not sent.\r\n",
       "node 3: MYFILE03.ZIP not sent: no answer within 0.5 seconds\n"},
  };
  for (const Row& row : rows) {
    Offer offer(true, "PK");
    // Long enough for an answer on a loaded machine; the unanswered row waits it out.
    offer.limits.answer_ms = row.keys.empty() ? 500 : 30000;
    offer.start();
    ZmodemCaller caller(offer.fds[0], true);
    ASSERT_TRUE(caller.wait_for(kQuestion)) << row.what;
    const std::size_t from = caller.screen().size();
    caller.send(row.keys);
    EXPECT_EQ(offer.finish(), row.result) << row.what;
    caller.read_some(0);
    EXPECT_EQ(caller.screen().substr(from), row.line) << row.what;
    EXPECT_EQ(offer.log.str(), row.logged) << row.what;
    EXPECT_TRUE(std::filesystem::is_empty(offer.dir / "down")) << row.what;
  }
}

// Keys typed before the offer (a Y among them) answer nothing.
TEST(PersonalDelivery, KeysTypedBeforeTheOfferArePassedOver) {
  SKIP_WITHOUT_LRZSZ();
  Offer offer(false, "PK");
  offer.limits.answer_ms = 500;
  ASSERT_EQ(::write(offer.fds[0], "qYy\r", 4), 4);
  offer.start();
  EXPECT_EQ(offer.finish(), Delivery::unanswered);
}

// A caller who says Y and then runs no download, and one whose download
// stops once it has begun: the watch stops sz (sz alone waits 10 seconds
// for each answer, and asks again), the caller's program is sent ZMODEM's
// cancel, and the caller is told in one line.
TEST(PersonalDelivery, ATransferThatDoesNotStartOrStallsIsStoppedAndCancelled) {
  SKIP_WITHOUT_LRZSZ();
  struct Row {
    const char* what;
    int start_ms, idle_ms;
    std::string after_start;  // the caller's bytes once sz has begun
    std::string why;
  } rows[] = {
      {"no download", 1000, 60000, "", "the caller's download did not start within 1 second"},
      {"keys from a terminal without ZMODEM", 1000, 60000, "yes\r*",
       "the caller's download did not start within 1 second"},
      {"a download that stops", 60000, 1000, "**\x18", "no byte moved for 1 second"},
  };
  for (const Row& row : rows) {
    Offer offer(false, awkward_bytes(1000));
    offer.limits.start_ms = row.start_ms;
    offer.limits.idle_ms = row.idle_ms;
    offer.start();
    ZmodemCaller caller(offer.fds[0], false);
    ASSERT_TRUE(caller.wait_for(kQuestion));
    const auto start = std::chrono::steady_clock::now();
    caller.send("Y");
    ASSERT_TRUE(
        caller.wait_for("**\x18"
                        "B00"))
        << row.what;  // sz's ZRQINIT
    caller.send(row.after_start);
    EXPECT_EQ(offer.finish(), Delivery::failed) << row.what;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 9.0) << row.what;
    caller.read_some(0);
    EXPECT_NE(caller.screen().find(std::string(10, '\x18') + std::string(10, '\x08')),
              std::string::npos)
        << row.what;
    EXPECT_NE(caller.screen().find(" MYFILE03.ZIP not sent: " + row.why + ".\r\n"),
              std::string::npos)
        << caller.screen();
    EXPECT_EQ(offer.log.str(), "node 3: MYFILE03.ZIP not sent: " + row.why + "\n");
  }
}

// A caller who hangs up once the transfer has started: sz is stopped at
// once, and the log says why.
TEST(PersonalDelivery, ACallerWhoHangsUpMidTransferStopsIt) {
  SKIP_WITHOUT_LRZSZ();
  Offer offer(true, awkward_bytes(1000));
  offer.start();
  ZmodemCaller caller(offer.fds[0], true);
  ASSERT_TRUE(caller.wait_for(kQuestion));
  caller.send("Y");
  ASSERT_TRUE(
      caller.wait_for("**\x18"
                      "B00"));
  ::close(offer.fds[0]);
  offer.fds[0] = -1;
  EXPECT_EQ(offer.finish(), Delivery::failed);
  EXPECT_EQ(offer.log.str(), "node 3: MYFILE03.ZIP not sent: the caller hung up\n");
}

// The BBS ending the door command (SIGTERM, SIGHUP) mid-transfer: sz is
// stopped and reaped, the caller's program cancelled, and the command goes
// on to its end rather than dying with sz left running.
TEST(PersonalDelivery, ASignalMidTransferStopsSzAndEndsTheDelivery) {
  SKIP_WITHOUT_LRZSZ();
  Offer offer(true, awkward_bytes(1000));
  offer.start();
  ZmodemCaller caller(offer.fds[0], true);
  ASSERT_TRUE(caller.wait_for(kQuestion));
  caller.send("Y");
  ASSERT_TRUE(
      caller.wait_for("**\x18"
                      "B00"));
  ::pthread_kill(offer.host.native_handle(), SIGTERM);
  EXPECT_EQ(offer.finish(), Delivery::failed);
  EXPECT_EQ(offer.log.str(),
            "node 3: MYFILE03.ZIP not sent: the transfer was stopped by a signal\n");
  caller.read_some(0);
  EXPECT_NE(caller.screen().find(std::string(10, '\x18')), std::string::npos);
}

// A serial line (here a pseudo-terminal) is in raw mode for the offer and
// the transfer, eight bits and nothing translated, and gets its modes back.
TEST(PersonalDelivery, ASerialLineCarriesTheFileAndGetsItsModesBack) {
  SKIP_WITHOUT_LRZSZ();
  const std::string bytes = awkward_bytes(100 * 1000);
  Offer offer(false, bytes);
  ASSERT_NO_FATAL_FAILURE(offer.use_terminal());
  termios before{};
  ASSERT_EQ(::tcgetattr(offer.fds[1], &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);
  offer.start();
  ZmodemCaller caller(offer.fds[0], false);
  ASSERT_TRUE(caller.wait_for(kQuestion)) << caller.screen();
  const std::size_t from = caller.screen().size();
  caller.send("y");
  EXPECT_EQ(caller.receive(offer.dir / "down", from), 0);
  EXPECT_EQ(offer.finish(), Delivery::sent) << offer.log.str();
  EXPECT_TRUE(read_file(offer.dir / "down/MYFILE03.ZIP") == bytes);
  termios after{};
  ASSERT_EQ(::tcgetattr(offer.fds[1], &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

// A board without lrzsz offers nothing, says so in one line, and logs it.
TEST(PersonalDelivery, NoSenderNoOffer) {
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  dos::testing::TempDir empty;
  ::setenv("PATH", empty.path().c_str(), 1);
  Offer offer(false, "PK");
  offer.start();
  offer.finish();
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(offer.result, Delivery::no_sender);
  ZmodemCaller caller(offer.fds[0], false);
  caller.read_some(0);
  EXPECT_EQ(caller.screen(),
            "\r\n MYFILE03.ZIP cannot be sent: this board has no ZMODEM sender.\r\n");
  EXPECT_EQ(offer.log.str(),
            "node 3: MYFILE03.ZIP not sent: sz (Debian package lrzsz) is not installed\n");
}

TEST(PersonalDelivery, TheNodesArchiveIsFoundByItsBase) {
  dos::testing::TempDir root;
  dos::DriveMap drives;
  drives.set('C', root.path());
  dos::Dos dos(drives);
  Bbs node;
  node.myfile_path = "C:\\UP\\MYFILE03.";
  std::filesystem::create_directories(root / "UP");
  EXPECT_FALSE(find_personal_archive(dos, node));
  root.write("UP/MYFILE03.TXT", "not an archive");
  root.write("UP/MYFILE13.ZIP", "another node's");
  EXPECT_FALSE(find_personal_archive(dos, node));
  root.write("UP/myfile03.zip", "PK12345");
  const auto found = find_personal_archive(dos, node);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, "MYFILE03.ZIP");
  EXPECT_EQ(found->size, 7u);
  EXPECT_EQ(found->host_path, root / "UP/myfile03.zip");
  node.myfile_path = "nO";
  EXPECT_FALSE(find_personal_archive(dos, node));
}

}  // namespace
}  // namespace bbs
