#pragma once
// End-to-end test support for whole calls: a demo BBS made by `bbshost init`
// in a directory of its own, the host's call and the door started directly,
// and what every call must leave behind.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "shared/bbs_writer.h"
#include "tests/process_driver.h"
#include "tools/host_node.h"

namespace e2e {

inline const std::string kBbsName = "THE DEMO BOARD";
inline const std::string kSeparator(77, '\xC4');

inline bool is_digits(const std::string& text, std::size_t from, std::size_t count) {
  if (text.size() < from + count) return false;
  for (std::size_t i = from; i < from + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// hh:mm at the start of a log line.
inline bool starts_with_time(const std::string& line) {
  return is_digits(line, 0, 2) && line.size() > 2 && line[2] == ':' && is_digits(line, 3, 2);
}

// A demo BBS made by `bbshost init`, in a directory of its own.
struct DemoBbs {
  Scratch scratch;
  DemoBbs() {
    Driven init(program({bin_dir() + "/bbshost", "init", scratch.path()}));
    EXPECT_EQ(init.wait_exit(), 0) << init.output();
  }
  std::string root() const { return scratch.path(); }
  std::string host(const std::string& rel) const { return root() + "/" + rel; }

  // Changes the caller's files through the BBS builder.
  template <class F>
  void change_caller(F change) {
    dos::DriveMap drives;
    drives.set('C', root());
    dos::Dos dos(drives);
    auto read = bbs::read_back(dos, bbs::kHomeDir);
    ASSERT_TRUE(read) << read.reason();
    bbs::Bbs b = *read;
    change(b.caller);
    bbs::write_caller_files(dos, b);
  }

  // The lines of a log (the BBS directory's, or a node's).
  std::vector<std::string> log_lines(const std::string& rel = "BBS/ARKSCOPE.LOG") const {
    std::vector<std::string> lines;
    const std::string log = read_host_file(host(rel));
    std::size_t start = 0;
    for (std::size_t at; (at = log.find("\r\n", start)) != std::string::npos; start = at + 2)
      lines.push_back(log.substr(start, at - start));
    return lines;
  }

  // What every call must leave: the exit line and the separator last in the
  // log, an empty VIEWCOMP.DAT, no scratch file.
  void expect_clean_end(const std::string& exit_text) const {
    const auto lines = log_lines();
    ASSERT_GE(lines.size(), 3u);
    const std::string& exit_line = lines[lines.size() - 2];
    EXPECT_TRUE(starts_with_time(exit_line) && exit_line.substr(5) == exit_text) << exit_line;
    EXPECT_EQ(lines.back(), kSeparator);
    EXPECT_TRUE(host_file_exists(host("BBS/VIEWCOMP.DAT")));
    EXPECT_EQ(read_host_file(host("BBS/VIEWCOMP.DAT")), "");
    EXPECT_TRUE(files_starting_with(host("WORK"), "QX!").empty());
  }
};

// A ZIP of `members` small text files made by Info-ZIP zip, at
// C:\FILES\GENERAL\<name>; gives its DOS path.
inline std::string make_zip(const DemoBbs& bbs, const std::string& name, int members) {
  const std::string dir = bbs.host("FILES/GENERAL/src-" + name);
  std::filesystem::create_directories(dir);
  std::vector<std::string> argv = {"/usr/bin/zip", "-q", "-j", bbs.host("FILES/GENERAL/" + name)};
  for (int i = 1; i <= members; ++i) {
    char file[32];
    std::snprintf(file, sizeof file, "/M%04d.TXT", i);
    std::ofstream(dir + file) << "member " << i << "\r\n";
    argv.push_back(dir + file);
  }
  Driven zip(program(argv));
  EXPECT_EQ(zip.wait_exit(), 0) << zip.output();
  std::filesystem::remove_all(dir);
  return "C:\\FILES\\GENERAL\\" + name;
}

inline Launch host_call(const DemoBbs& bbs, std::vector<std::string> args) {
  Launch l;
  l.argv = {bin_dir() + "/bbshost", "call", bbs.root()};
  l.argv.insert(l.argv.end(), args.begin(), args.end());
  l.argv.push_back("--cp437");
  return l;
}

// arkscope started the way VIEWCOMP.BAT starts it, on a socket (a remote
// call) or on this pseudo-terminal as the sysop's console (a local call).
inline Launch direct_door(const DemoBbs& bbs, const std::string& archive, bool remote) {
  Launch l;
  l.argv = {bin_dir() + "/arkscope", archive};
  l.env = {"DOS_DRIVE_C=" + bbs.root(), path_with_bin()};
  if (remote) {
    l.env.push_back("DOS_COM1=fd:3");
    l.env.push_back("DOS_CONSOLE=none");
  }
  l.cwd = bbs.host("BBS");
  l.socket_line = remote;
  return l;
}

inline const std::string kPrompt = " minute(s) left, ENTER ARKSCOPE command (D/R/C/T/V/G/E/?/Q): ";

// The end of what a program showed, for failure messages.
inline std::string tail(const std::string& shown) {
  return shown.size() > 2000 ? shown.substr(shown.size() - 2000) : shown;
}

// How often `part` occurs in `text`.
inline std::size_t count_of(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// One piece each of the page prompt and the press-return prompt, so that
// they are found in the bytes sent with colour on too.
inline const std::string kMorePrompt = ")   ENTER=Y \xcd\xcd\xcd>";
inline const std::string kPressReturn = "TO CONTINUE";
// The member grid's number prompt, and C's question after a transfer.
inline const std::string kNumberPrompt = "main menu \xcd\xcd\xcd\x10 ";
inline const std::string kQuestion = "  Do you want to add another file  (Y/N) : ";

// The caller at the door, on a socket relayed by `bbshost call` for the BBS
// at `root`, viewing `archive`.
struct DoorCaller {
  Driven line;
  DoorCaller(const std::string& root, const std::string& archive)
      : line([&] {
          Launch l;
          l.argv = {bin_dir() + "/bbshost", "call", root, archive, "--cp437"};
          return l;
        }()) {}
  // The caller on a call started otherwise (another set-up, another drive map).
  explicit DoorCaller(const Launch& launch) : line(launch) {}

  // Sends one key and waits for `reaction` after what was shown so far. The
  // door drops keys typed before it waits for one, so a key whose reaction
  // does not show within three seconds goes again.
  ::testing::AssertionResult key(char k, const std::string& reaction, int attempts = 10) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
      const std::size_t from = line.output().size();
      line.send(std::string(1, k));
      if (line.wait_for(reaction, 3000, from)) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no " << reaction << " after " << k << "\n"
                                         << line.output();
  }
  // Types keys one at a time, each once the door has echoed it (as `echo`
  // when given, else as itself), then Enter.
  ::testing::AssertionResult type(const std::string& keys, const std::string& reaction,
                                  char echo = '\0') {
    for (char k : keys) {
      auto shown = key(k, std::string(1, echo != '\0' ? echo : k));
      if (!shown) return shown;
    }
    return key('\r', reaction);
  }
  // A member number a digit at a time, then Enter.
  ::testing::AssertionResult choose(const std::string& digits, const std::string& reaction) {
    return type(digits, reaction);
  }
  // What was shown after `from`.
  std::string since(std::size_t from) const { return line.output().substr(from); }
};

}  // namespace e2e
