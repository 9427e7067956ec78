// The door's own cost in a whole call, each figure whole processes started
// the way a host starts them, in the same run:
//   - start to prompt on a 998-member ZIP (the real door on a socket line,
//     the real PKUNZIP stand-in listing it), against that listing alone
//     (`PKUNZIP -vn` into a file, from the work folder), taken in turn; the
//     difference is the door's own share (goal: at most 5 ms);
//   - the door's peak resident memory (its VmHWM, read after each command)
//     during a scripted call using every command the menu offers: D, R
//     (member 1 read), C (member 1 into the personal archive), T (every
//     row shown, page by page, and checked), ?, V (the area list and area
//     A's files), G and E twice each, then Q; on ZIPs of 1, 998 and 65,535
//     members and an ARC and an LZH of 65,535 (goal: at most 4 MiB whatever
//     the archive).
// The one-member listings against unzip -v and lhasa v are archiver_bench's.
//
//   call_cost_bench [--reps N] [--bin DIR] [--keep]
//
// Exits 1 when a goal is missed, 2 when a call does not show what it should.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_options.h"
#include "platform/archivers/test_archives.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::Options;

void must(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const std::string kPrompt = "ENTER ARKSCOPE command (D/R/C/T/V/G/E/?/Q): ";
const std::string kPageEnd = ")   ENTER=Y \xcd\xcd\xcd>";
const std::string kNumberPrompt = "main menu \xcd\xcd\xcd\x10 ";
const std::string kAnother = "  Do you want to add another file  (Y/N) : ";
const std::string kNamePrompt = "]ain menu \xcd\xcd\xcd\x10 ";
const std::string kAreaPrompt = "] for previous menu \xcd\xcd\xcd\x10 ";

// A door started as VIEWCOMP.BAT starts it for a remote caller: the line
// is one end of a socket pair, its descriptor 3.
class DoorRun {
 public:
  DoorRun(const Options& o, const fs::path& root, const std::string& archive) {
    int pair[2];
    must(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0, "socketpair");
    const std::string door = o.bin + "/arkscope";
    std::vector<std::string> env = {"DOS_DRIVE_C=" + root.string(),
                                    "PATH=" + o.bin + ":/usr/bin:/bin", "DOS_COM1=fd:3",
                                    "DOS_CONSOLE=none", "HOME=/tmp"};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string bbs = (root / "BBS").string();
    start_ = Clock::now();
    pid_ = ::fork();
    must(pid_ >= 0, "fork");
    if (pid_ == 0) {
      ::dup2(pair[1], 3);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      if (::chdir(bbs.c_str()) != 0) ::_exit(127);
      char* argv[] = {const_cast<char*>(door.c_str()), const_cast<char*>(archive.c_str()), nullptr};
      ::execve(argv[0], argv, envp.data());
      ::_exit(127);
    }
    ::close(pair[1]);
    fd_ = pair[0];
  }
  ~DoorRun() {
    if (fd_ >= 0) ::close(fd_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Reads until `text` shows after `from`; seconds since the start.
  double wait_for(const std::string& text, std::size_t from = 0, int timeout_ms = 60000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (out_.find(text, from) == std::string::npos) {
      must(Clock::now() < deadline, "the door never showed \"" + text + "\"");
      read_some(100);
    }
    return std::chrono::duration<double>(Clock::now() - start_).count();
  }
  // What the line has brought within `timeout_ms`. Only what has come: a
  // blocking read on a quiet line would wait for ever on a key the door
  // dropped.
  void read_some(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return;
    char buf[65536];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    must(n != 0, "the door hung up");
    if (n > 0) out_.append(buf, static_cast<std::size_t>(n));
  }
  // Sends `keys` until `reaction` (or `other`, when given) shows after what
  // was there (a door drops keys sent before it waits), again every half
  // second. True when it was `reaction`.
  bool press(const std::string& keys, const std::string& reaction, const std::string& other = "") {
    const std::size_t from = out_.size();
    for (int i = 0; i < 120; ++i) {
      if (::write(fd_, keys.data(), keys.size()) < 0) throw std::runtime_error("write");
      const auto deadline = Clock::now() + std::chrono::milliseconds(500);
      while (Clock::now() < deadline) {
        if (out_.find(reaction, from) != std::string::npos) return true;
        if (!other.empty() && out_.find(other, from) != std::string::npos) return false;
        read_some(100);
      }
    }
    throw std::runtime_error("no \"" + reaction + "\" after \"" + keys +
                             "\": " + out_.substr(out_.size() > 400 ? out_.size() - 400 : 0));
  }
  // True when `text` was shown after the last page prompt.
  bool shown_last(const std::string& text) const {
    const std::size_t page = out_.rfind(kPageEnd);
    return out_.find(text, page == std::string::npos ? 0 : page) != std::string::npos;
  }
  // How many times `text` was shown so far.
  std::size_t count(const std::string& text) const {
    std::size_t n = 0;
    for (std::size_t at = out_.find(text); at != std::string::npos; at = out_.find(text, at + 1))
      ++n;
    return n;
  }
  // The door's peak resident memory so far, in KiB.
  long peak_kib() const {
    const std::string status = slurp("/proc/" + std::to_string(pid_) + "/status");
    const std::size_t at = status.find("VmHWM:");
    must(at != std::string::npos, "no VmHWM");
    return std::atol(status.c_str() + at + 6);
  }
  int wait_exit() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  Clock::time_point start_;
  std::string out_;
};

// One listing as the door runs it, in the work folder, into a file.
double listing_alone(const Options& o, const fs::path& root, const std::string& archive) {
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  must(pid >= 0, "fork");
  if (pid == 0) {
    if (::chdir((root / "WORK").c_str()) != 0) ::_exit(127);
    const int out = ::open("QX!-VVV", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(null, 2);
    const std::string program = o.bin + "/pkunzip";
    const std::string drive = "DOS_DRIVE_C=" + root.string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-vn"),
                    const_cast<char*>(archive.c_str()), nullptr};
    char* envp[] = {const_cast<char*>(drive.c_str()), nullptr};
    ::execve(argv[0], argv, envp);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  must(WIFEXITED(status) && WEXITSTATUS(status) == 0, "pkunzip -vn failed");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// An archive of `count` one-byte members F00001.TXT ... at
// FILES/GENERAL/<name>: a ZIP, an ARC (the PAK family) or an LZH (ICE) by
// its extension.
void make_archive(const fs::path& root, const std::string& name, int count) {
  namespace t = archivers::testing;
  std::vector<t::Entry> entries;
  for (int i = 1; i <= count; ++i) {
    char file[16];
    std::snprintf(file, sizeof file, "F%05d.TXT", i);
    entries.push_back({file, "x"});
  }
  std::string bytes;
  if (name.ends_with(".ZIP")) {
    bytes = t::make_zip(entries);
  } else if (name.ends_with(".ARC")) {
    bytes = t::make_arc(entries);
  } else {
    for (const t::Entry& e : entries) bytes += t::lzh_level0(e);
    bytes.push_back('\0');
  }
  std::ofstream(root / "FILES" / "GENERAL" / name, std::ios::binary) << bytes;
}

// The archives of the memory figures and their numbers of members. The
// big ARC and ICE take the test table through the PAK and ICE rows.
const std::pair<const char*, int> kArchives[] = {{"ONE.ZIP", 1},
                                                 {"BIG.ZIP", 998},
                                                 {"HUGE.ZIP", 65535},
                                                 {"HUGE.ARC", 65535},
                                                 {"HUGE.ICE", 65535}};

// The scripted call, one command at a time, each back at the menu's
// prompt, on an archive of `members` members. Of more than a page holds,
// the listing and the grid stop at their first page; the test table is
// shown whole.
struct Step {
  const char* name;
  void (*run)(DoorRun& door, int members);
};

// The grid of R and C up to its number prompt.
void through_grid(DoorRun& door, const std::string& key, bool paged) {
  if (paged) {
    door.press(key, kPageEnd);
    door.press("N", kNumberPrompt);
  } else {
    door.press(key, kNumberPrompt);
  }
}

const Step kSteps[] = {
    {"start", [](DoorRun&, int) {}},
    {"D",
     [](DoorRun& door, int members) {
       const bool paged = members > 20;
       door.press("D", paged ? kPageEnd : "TO CONTINUE");
       door.press(paged ? "N" : "\r", kPrompt);
     }},
    {"R",  // member 1 read, the grid again, back to the menu
     [](DoorRun& door, int members) {
       const bool paged = members > 20;
       through_grid(door, "R", paged);
       door.press("1", "1");
       door.press("\r", "TO CONTINUE");
       door.press("\r", paged ? kPageEnd : kNumberPrompt);
       if (paged) door.press("N", kNumberPrompt);
       for (const char* digit : {"9", "9", "9"}) door.press(digit, digit);
       door.press("\r", kPrompt);
     }},
    {"C",  // member 1 into the personal archive, no other (an archive of
           // one member closes the option at once: half of it is taken)
     [](DoorRun& door, int members) {
       const bool paged = members > 20;
       if (door.press("C", paged ? kPageEnd : kNumberPrompt, "TO CONTINUE")) {
         if (paged) door.press("N", kNumberPrompt);
         door.press("1", "1");
         if (door.press("\r", kAnother, "TO CONTINUE")) {
           door.press("N", kPrompt);
           return;
         }
       }
       door.press("\r", kPrompt);
     }},
    {"T",  // every row shown, page by page, then the summary
     [](DoorRun& door, int members) {
       const std::size_t passed = door.count("PASS");
       if (door.press("T", kPageEnd, "TO CONTINUE"))
         while (door.press("Y", kPageEnd, "TO CONTINUE")) {
         }
       must(door.count("PASS") - passed == static_cast<std::size_t>(members) &&
                door.shown_last("is error free"),
            "T did not show every row passed and the summary");
       door.press("\r", kPrompt);
     }},
    {"?",
     [](DoorRun& door, int) {
       door.press("?", kPageEnd);
       door.press("N", kPrompt);
     }},
    {"V",  // the area list, area A's files, back to the menu
     [](DoorRun& door, int) {
       door.press("V", kNamePrompt);
       door.press("L", "L");
       door.press("\r", kAreaPrompt);
       door.press("A", "TO CONTINUE");
       door.press("\r", kAreaPrompt);
       door.press("\r", kNamePrompt);
       door.press("M", "M");
       door.press("\r", kPrompt);
     }},
    {"G/E",
     [](DoorRun& door, int) {
       door.press("G", kPrompt);
       door.press("G", kPrompt);
       door.press("E", kPrompt);
       door.press("E", kPrompt);
     }},
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    const Options o = bench::parse_options(argc, argv, "call_cost_bench", Options{.reps = 31});
    char pattern[] = "/tmp/arks-call-bench-XXXXXX";
    must(::mkdtemp(pattern) != nullptr, "mkdtemp");
    const fs::path root = pattern;
    const std::string init = o.bin + "/bbshost init " + root.string() + " >/dev/null";
    must(std::system(init.c_str()) == 0, "bbshost init failed");
    for (const auto& [name, members] : kArchives) make_archive(root, name, members);
    int missed = 0;

    // Start to prompt against the listing alone, in turn.
    std::vector<double> call, listing;
    const std::string big = "C:\\FILES\\GENERAL\\BIG.ZIP";
    for (int i = 0; i < o.reps; ++i) {
      {
        DoorRun door(o, root, big);
        call.push_back(door.wait_for(kPrompt));
        door.press("Q", "Returning to");
        must(door.wait_exit() == 0, "the door's exit code");
      }
      listing.push_back(listing_alone(o, root, big));
    }
    const double own = median(call) - median(listing);
    const bool own_ok = own <= 0.005;
    if (!own_ok) ++missed;
    std::printf("start to prompt, 998-member ZIP     %8.2f ms (median of %d)\n", median(call) * 1e3,
                o.reps);
    std::printf("PKUNZIP -vn of it alone             %8.2f ms\n", median(listing) * 1e3);
    std::printf("the door's own share                %8.2f ms  (goal 5 ms)%s\n", own * 1e3,
                own_ok ? "" : "  MISSED");

    // Peak memory during a call using every command, read after each one.
    std::printf("peak resident memory of the door (goal 4 MiB), after each command, MiB:\n");
    std::printf("  %-10s", "");
    for (const Step& step : kSteps) std::printf(" %6s", step.name);
    std::printf("\n");
    for (const auto& [name, members] : kArchives) {
      DoorRun door(o, root, std::string("C:\\FILES\\GENERAL\\") + name);
      door.wait_for(kPrompt);
      std::printf("  %-10s", name);
      long kib = 0;
      for (const Step& step : kSteps) {
        step.run(door, members);
        kib = door.peak_kib();
        std::printf(" %6.2f", kib / 1024.0);
      }
      door.press("Q", "Returning to");
      must(door.wait_exit() == 0, "the door's exit code");
      const bool ok = kib <= 4 * 1024;
      if (!ok) ++missed;
      std::printf("%s\n", ok ? "" : "  MISSED");
    }
    if (o.keep) {
      std::printf("kept %s\n", root.c_str());
    } else {
      std::error_code ignored;
      fs::remove_all(root, ignored);
    }
    return missed == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "call_cost_bench: %s\n", e.what());
    return 2;
  }
}
