// Menus C and V end to end: bbshost plays the host, the real door and the
// real stand-ins copy members of real archives into the caller's personal
// archive, the caller views other archives of the file base and lists its
// areas, the call ends with Q, and arks (run as ARKS.EXE) makes the
// personal archive downloadable; the test is the caller on the line and
// then checks what the host was left with.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "door/filebase/archive_lookup.h"
#include "shared/day_count.h"
#include "shared/filespec_record.h"
#include "shared/host_records.h"
#include "tests/demo_call.h"

namespace e2e {
namespace {

// The line is searched as raw bytes, so prompts carry their colour sequences; here one sits
// between the two words and has to match exactly.
const std::string kReturn = "PRESS \x1b[0;1;31;40mC/R ";
// The search is byte for byte, so this wording has to stay exactly as the door sends it.
const std::string kRefusal = "This option is temporary disable due to one or more reasons below";

// Missing parent folders are made first, so a caller can name a file in a folder that does not
// exist yet. Binary mode keeps the bytes as given.
void write(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Starts from the root folder, so a command does not depend on where this process currently
// stands. The result is the raw status of std::system; the tests compare it with 0, which means
// that both the cd and the command succeeded.
int shell(const std::string& command) { return std::system(("cd / && " + command).c_str()); }

// A demo BBS with FIVE.ZIP (five members) in area A and OLD.ARC (four
// members, made by the PAK stand-in) in area F.
struct PersonalBbs : DemoBbs {
  // DemoBbs is built first, so its host folder is there to add to. The members are made in a
  // scratch folder and packed from inside it, which keeps folder names out of the archives.
  PersonalBbs() {
    const std::string make = host("make");
    std::string names;
    for (int i = 1; i <= 5; ++i) {
      const std::string name = "PART" + std::to_string(i) + ".TXT";
      write(make + "/" + name, "part " + std::to_string(i) + " of five\r\n");
      // The names are passed to zip in this order, so PART1.TXT is member 1 and PART3.TXT member 3
      // when a test chooses by number.
      names += " " + name;
    }
    EXPECT_EQ(shell("cd " + quoted(make) + " && zip -q -X " +
                    quoted(host("FILES/GENERAL/FIVE.ZIP")) + names),
              0);
    std::filesystem::create_directories(host("FILES/PAK"));
    for (int i = 1; i <= 4; ++i) {
      const std::string name = "OLD" + std::to_string(i) + ".DOC";
      write(make + "/" + name, "old " + std::to_string(i) + "\r\n");
      // One run per member fixes the order inside the archive: OLD2.DOC goes in second, and the
      // ARC test picks it with the number 2.
      EXPECT_EQ(shell("cd " + quoted(make) + " && " + quoted(bin_dir() + "/pak") + " u " +
                      quoted(host("FILES/PAK/OLD.ARC")) + " " + name + " >/dev/null"),
                0);
    }
    std::filesystem::remove_all(make);
  }

  std::optional<door::FoundRecord> filespec_record(const std::string& name) const {
    dos::DriveMap drives;
    drives.set('C', root());
    // The DOS layer moves this process into its drive; come back after, so
    // that later tests do not run in a folder that is about to go.
    const std::filesystem::path was = std::filesystem::current_path();
    dos::Dos dos(drives);
    auto found = door::find_archive_record(dos, "C:\\BBS\\", name);
    std::filesystem::current_path(was);
    return found;
  }
  // Reads the file afresh at each call; the tests take it after the door has exited, when its
  // lines are complete.
  std::string log() const { return read_host_file(host("BBS/ARKSCOPE.LOG")); }
};

// Takes the root folder from the BBS, so the BBS has to outlive the caller. Each test declares the
// BBS first, and the caller is therefore destroyed before it.
struct Caller : DoorCaller {
  Caller(const PersonalBbs& bbs, const std::string& archive) : DoorCaller(bbs.root(), archive) {}
};

// The member names an archive holds, by the reference tool's listing.
std::string zip_names(const std::string& archive) {
  // One name a line in archive order. Comparing the whole text with "PART1.TXT\nPART3.TXT\n"
  // therefore checks the members, their order and that there are no others.
  const std::string out = shell_output("zipinfo -1 " + quoted(archive));
  return out;
}

// Today in local time as month, day and four-digit year, such as 03-09-2001: ten characters and
// the closing zero, which fit in the sixteen. It has to match the form day_to_date returns.
std::string today_text() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

// One member of five leaves the option open, and the door asks whether to go on. After the second,
// a third would make more than half of the archive, so the door is expected to close the option
// instead of asking.
TEST(PersonalCall, TwoTransfersThenTheHalfRuleThenQHandsTheArchiveOn) {
  PersonalBbs bbs;
  {
    // The inner block ends the call and destroys its caller before the host's files are examined.
    Caller caller(bbs, "C:\\FILES\\GENERAL\\FIVE.ZIP");
    ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << caller.line.output();
    ASSERT_TRUE(caller.key('c', kNumberPrompt));
    EXPECT_NE(caller.line.output().find("create a new file called MYFILE01.ZIP which"),
              std::string::npos);
    // Prompts repeat during a call, so the length before a key marks where its reaction starts.
    // Later searches look from there and cannot match older text.
    std::size_t from = caller.line.output().size();
    ASSERT_TRUE(caller.choose("1", kQuestion));
    EXPECT_NE(caller.since(from).find("Extracting PART1.TXT"), std::string::npos);
    EXPECT_NE(caller.since(from).find(" and transfering to MYFILE01.ZIP"), std::string::npos);
    // The question is joined to the message in one search, so nothing may come between the two.
    EXPECT_NE(caller.since(from).find("Transfer was successfully." + kQuestion), std::string::npos);
    ASSERT_TRUE(caller.key('y', kNumberPrompt));
    // Member 1 again: its 12-character entry, blanks included, and nothing moves.
    from = caller.line.output().size();
    ASSERT_TRUE(caller.choose("1", kQuestion));
    // PART1.TXT has nine characters, so three blanks fill its entry to twelve and a fourth
    // separates it from the next word.
    EXPECT_NE(caller.since(from).find("PART1.TXT    was already transfered." + kQuestion),
              std::string::npos)
        << caller.since(from);
    // A bare C/R to the question leads to the number prompt, just as y did above.
    ASSERT_TRUE(caller.key('\r', kNumberPrompt));
    // The second transfer of five members closes the option for the archive.
    from = caller.line.output().size();
    ASSERT_TRUE(caller.choose("3", kReturn));
    // The success line with its question is absent here, although the member is transferred: the
    // log and the archive listing below both show PART3.TXT.
    EXPECT_EQ(caller.since(from).find("Transfer was successfully."), std::string::npos);
    ASSERT_TRUE(caller.key('\r', kPrompt));
    from = caller.line.output().size();
    ASSERT_TRUE(caller.key('c', kReturn));
    EXPECT_NE(caller.since(from).find(kRefusal), std::string::npos);
    // This reason belongs to a caller who is viewing the personal archive itself, which is not the
    // case here; the switching test below meets it.
    EXPECT_EQ(caller.since(from).find("If you are viewing"), std::string::npos);
    ASSERT_TRUE(caller.key('\r', kPrompt));
    ASSERT_TRUE(caller.key('q', "Returning to"));
    EXPECT_EQ(caller.line.wait_exit(30000), 0) << caller.line.output();
  }
  const std::string log = bbs.log();
  // Both lines are searched as one text, so the refused repeat of member 1 may not have logged
  // anything between them.
  EXPECT_NE(log.find("      PART1.TXT is added to MYFILE01.ZIP\r\n      PART3.TXT is added to "
                     "MYFILE01.ZIP\r\n"),
            std::string::npos)
      << log;
  // SECRET is the caller's password, as the record check further down shows; it may not reach the
  // log or the notice.
  EXPECT_EQ(log.find("SECRET"), std::string::npos);

  // The notice: eight lines, 73 wide from the third, no password.
  const std::string notice = read_host_file(bbs.host("BBS/VIEWCOMP.DAT"));
  std::vector<std::string> lines;
  // Cuts at each CR LF and steps two bytes past it. Text after the last CR LF would not be
  // counted, so the eight lines are eight terminated ones.
  for (std::size_t at = 0, end; (end = notice.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(notice.substr(at, end - at));
  ASSERT_EQ(lines.size(), 8u) << notice;
  for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 73u) << i;
  EXPECT_EQ(notice.find("SECRET"), std::string::npos);
  EXPECT_NE(notice.find("MYFILE01.ZIP"), std::string::npos);
  // Checked after the door has exited: ARKS.DAT may not outlast the call.
  EXPECT_FALSE(host_file_exists(bbs.host("BBS/ARKS.DAT")));

  // The personal archive: whole by unzip, exactly the two members.
  const std::string personal = bbs.host("BBS/MYF/MYFILE01.ZIP");
  ASSERT_TRUE(host_file_exists(personal));
  // unzip -t unpacks each member in memory and compares its checksum, so a zero status says more
  // than that the directory can be read.
  EXPECT_EQ(shell("unzip -tq " + quoted(personal) + " >/dev/null"), 0);
  EXPECT_EQ(zip_names(personal), "PART1.TXT\nPART3.TXT\n");
  EXPECT_TRUE(files_starting_with(bbs.host("WORK"), "QX!").empty());

  // FILESPEC.DAT: its record in area E with the real size, today's date,
  // the caller's password and a protected status.
  const auto found = bbs.filespec_record("MYFILE01.ZIP");
  // An ASSERT, because the lines below dereference the result.
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->record.area, 'E');
  // The size is compared with the file as it lies on disk now, so the record has to describe the
  // finished archive.
  EXPECT_EQ(found->record.size, static_cast<std::int32_t>(std::filesystem::file_size(personal)));
  EXPECT_EQ(shared::day_to_date(found->record.date), today_text());
  EXPECT_EQ(found->record.password, "SECRET");
  EXPECT_NE(found->record.status, 0);
  EXPECT_NE(found->record.status, 2);

  // The next call on the node starts by deleting it.
  {
    // The archive was still there after the first call, as asserted above. Once the menu prompt of
    // this second call shows, the file must be gone, before the caller has pressed a key.
    Caller next(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP");
    ASSERT_TRUE(next.line.wait_for(kPrompt, 20000)) << next.line.output();
    EXPECT_FALSE(host_file_exists(personal));
    ASSERT_TRUE(next.key('q', "Returning to"));
    EXPECT_EQ(next.line.wait_exit(30000), 0);
  }
}

// With one file left, a single transfer uses up the allowance. FIVE.ZIP would otherwise allow a
// second one, so it is the file count and not the half rule that closes the option here.
TEST(PersonalCall, OneFileLeftClosesTheOptionForTheRestOfTheCall) {
  PersonalBbs bbs;
  // Changed before the caller is created, so the call starts with 24 of 25 files used.
  bbs.change_caller([](bbs::Caller& c) { c.files_used = 24; });  // level 10: 25 files
  Caller caller(bbs, "C:\\FILES\\GENERAL\\FIVE.ZIP");
  ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << caller.line.output();
  ASSERT_TRUE(caller.key('c', kNumberPrompt));
  std::size_t from = caller.line.output().size();
  // The member is still transferred, as the listing at the end shows; what is missing is the
  // question about another one.
  ASSERT_TRUE(caller.choose("2", kReturn));
  EXPECT_EQ(caller.since(from).find("Transfer was successfully."), std::string::npos);
  EXPECT_EQ(caller.since(from).find(kQuestion), std::string::npos);
  ASSERT_TRUE(caller.key('\r', kPrompt));
  from = caller.line.output().size();
  ASSERT_TRUE(caller.key('c', kReturn));
  EXPECT_NE(caller.since(from).find(kRefusal), std::string::npos);
  ASSERT_TRUE(caller.key('\r', kPrompt));
  ASSERT_TRUE(caller.key('q', "Returning to"));
  EXPECT_EQ(caller.line.wait_exit(30000), 0);
  EXPECT_EQ(zip_names(bbs.host("BBS/MYF/MYFILE01.ZIP")), "PART2.TXT\n");
}

// The type of the viewed archive decides that of the personal one: an ARC file leads to
// MYFILE01.PAK, where the ZIP calls get MYFILE01.ZIP.
TEST(PersonalCall, AnArcCallMakesAPakPersonalArchive) {
  PersonalBbs bbs;
  Caller caller(bbs, "C:\\FILES\\PAK\\OLD.ARC");
  ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << caller.line.output();
  ASSERT_TRUE(caller.key('c', kNumberPrompt));
  EXPECT_NE(caller.line.output().find("create a new file called MYFILE01.PAK which"),
            std::string::npos);
  ASSERT_TRUE(caller.choose("2", kQuestion));
  // Answering n goes back to the menu with the transferred member kept.
  ASSERT_TRUE(caller.key('n', kPrompt));
  ASSERT_TRUE(caller.key('q', "Returning to"));
  EXPECT_EQ(caller.line.wait_exit(30000), 0);
  const std::string personal = bbs.host("BBS/MYF/MYFILE01.PAK");
  ASSERT_TRUE(host_file_exists(personal));
  // lsar -t tests the archive through a tool that has no part in making it; its listing then shows
  // which members are inside.
  EXPECT_EQ(shell("lsar -t " + quoted(personal) + " >/dev/null 2>&1"), 0);
  const std::string names = shell_output("lsar " + quoted(personal));
  // Searched for single names instead of compared as a whole, since a listing may hold more than
  // the names.
  EXPECT_NE(names.find("OLD2.DOC"), std::string::npos) << names;
  EXPECT_EQ(names.find("OLD1.DOC"), std::string::npos) << names;
  EXPECT_NE(bbs.log().find("      OLD2.DOC is added to MYFILE01.PAK\r\n"), std::string::npos);
}

// A personal archive of each family, by calls started with a ZIP, an ARC
// and an ICE archive, under umask 022: -rw-r--r-- once its first member is
// in, after the second, and as the call leaves it to ARKS.EXE and the
// download (a server running as another user reads it as any other file).
TEST(PersonalCall, PersonalArchivesOfEveryFamilyAreReadableByAll) {
  struct Umask {
    mode_t saved;
    explicit Umask(mode_t mask) : saved(umask(mask)) {}
    ~Umask() { umask(saved); }
  } const set(022);
  PersonalBbs bbs;
  // ICE: four members made by the ICE stand-in.
  const std::string make = bbs.host("make-ice");
  for (int i = 1; i <= 4; ++i) {
    const std::string name = "ICE" + std::to_string(i) + ".TXT";
    write(make + "/" + name, "ice " + std::to_string(i) + "\r\n");
    ASSERT_EQ(shell("cd " + quoted(make) + " && " + quoted(bin_dir() + "/ice") + " A " +
                    quoted(bbs.host("FILES/GENERAL/FOUR.ICE")) + " " + name + " >/dev/null"),
              0);
  }
  std::filesystem::remove_all(make);
  struct Case {
    const char* archive;
    const char* personal;
  } cases[] = {
      {"C:\\FILES\\GENERAL\\FIVE.ZIP", "MYFILE01.ZIP"},
      {"C:\\FILES\\PAK\\OLD.ARC", "MYFILE01.PAK"},
      {"C:\\FILES\\GENERAL\\FOUR.ICE", "MYFILE01.ICE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const std::string personal = bbs.host(std::string("BBS/MYF/") + c.personal);
    auto mode = [&] {
      struct stat st {};
      return ::stat(personal.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    Caller caller(bbs, c.archive);
    ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << caller.line.output();
    ASSERT_TRUE(caller.key('c', kNumberPrompt));
    ASSERT_TRUE(caller.choose("1", kQuestion)) << tail(caller.line.output());
    EXPECT_EQ(mode(), 0644u) << "new";
    ASSERT_TRUE(caller.key('y', kNumberPrompt));
    ASSERT_TRUE(caller.choose("2", kReturn)) << tail(caller.line.output());
    EXPECT_EQ(mode(), 0644u) << "added to";
    ASSERT_TRUE(caller.key('\r', kPrompt));
    ASSERT_TRUE(caller.key('q', "Returning to"));
    EXPECT_EQ(caller.line.wait_exit(30000), 0);
    EXPECT_EQ(mode(), 0644u) << "handed on";
  }
}

// Single raw bytes, not UTF-8, because that is how the prompt arrives on the line.
const std::string kNamePrompt = "]ain menu \xcd\xcd\xcd\x10 ";

::testing::AssertionResult type_name(Caller& caller, const std::string& keys,
                                     const std::string& reaction, char echo = '\0') {
  // Password entries pass '*' as the echo, because a mask and not the typed key comes back for
  // them.
  return caller.type(keys, reaction, echo);
}

// How often `needle` is in the writable memory of process `pid` (its data,
// heap, stacks and anonymous maps), read through /proc a piece at a time as
// a core dump would hold it; -1 when the memory cannot be read at all. Maps
// of 1 GiB or more (a sanitizer's shadow) are passed over.
int copies_in_memory(pid_t pid, const std::string& needle) {
  constexpr unsigned long kPiece = 1 << 20;
  constexpr unsigned long kLargest = 1UL << 30;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (!maps || mem < 0) return -1;
  int copies = 0;
  bool read_any = false;
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long from = 0, to = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &from, &to, perms) != 3) continue;
    if (perms[0] != 'r' || perms[1] != 'w' || to - from >= kLargest) continue;
    // Pieces that overlap by the needle's length less one, so that a copy
    // across two pieces is counted once.
    for (unsigned long at = from; at < to;) {
      std::string bytes(std::min(kPiece, to - at), '\0');
      const ssize_t got = ::pread(mem, bytes.data(), bytes.size(), static_cast<off_t>(at));
      if (got <= 0) break;
      read_any = true;
      bytes.resize(static_cast<std::size_t>(got));
      for (std::size_t i = bytes.find(needle); i != std::string::npos;
           i = bytes.find(needle, i + 1))
        ++copies;
      if (at + bytes.size() >= to || bytes.size() < needle.size()) break;
      at += bytes.size() - (needle.size() - 1);
    }
  }
  ::close(mem);
  return read_any ? copies : -1;
}

// After a right password at V, the door's memory holds the password in no
// form: neither as stored in FILESPEC.DAT nor upper-cased (the form it is
// compared in), for a core dump to show. (The bytes as the caller typed
// them pass the line's own buffers, which hold whatever the caller types;
// they are typed here in a case of their own, so as not to be counted.)
TEST(ChooseArchiveCall, ARightPasswordLeavesNoCopyInTheDoorsMemory) {
  PersonalBbs bbs;
  const std::string stored = "Qz7Wk3Pv9";
  const std::string typed = "qZ7wK3pV9";
  const std::string upper = "QZ7WK3PV9";
  {
    std::string bytes = read_host_file(bbs.host("BBS/FILESPEC.DAT"));
    bool changed = false;
    for (std::size_t at = 0; at + door::filespec::kRecordSize <= bytes.size();
         at += door::filespec::kRecordSize) {
      std::string record = bytes.substr(at, door::filespec::kRecordSize);
      door::FilespecRecord r = door::decode_filespec_record(record);
      if (r.name != "PRIVATE.ZIP") continue;
      r.password = stored;
      r.description2 = "Ask the sysop";
      bbs::put_filespec_fields(record, r);
      bytes.replace(at, record.size(), record);
      changed = true;
    }
    ASSERT_TRUE(changed);
    write(bbs.host("BBS/FILESPEC.DAT"), bytes);
  }
  Caller caller(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP");
  ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << caller.line.output();
  const auto doors = descendants_named(caller.line.pid(), "arkscope");
  ASSERT_EQ(doors.size(), 1u);
  if (copies_in_memory(doors[0], "DEMO.ZIP") <= 0)
    GTEST_SKIP() << "the door's memory cannot be read here";
  ASSERT_TRUE(caller.key('v', "]ain menu \xcd\xcd\xcd\x10 "));
  // A wrong one first: refused, back at the name prompt.
  ASSERT_TRUE(caller.type("PRIVATE.ZIP", "Please enter the password "));
  ASSERT_TRUE(caller.type("nOtIt", "]ain menu \xcd\xcd\xcd\x10 ", '*'));
  EXPECT_EQ(copies_in_memory(doors[0], stored), 0);
  EXPECT_EQ(copies_in_memory(doors[0], upper), 0);
  EXPECT_EQ(copies_in_memory(doors[0], "NOTIT"), 0);
  ASSERT_TRUE(caller.type("PRIVATE.ZIP", "Please enter the password "));
  ASSERT_TRUE(caller.type(typed, kPrompt, '*'));
  EXPECT_NE(caller.line.output().rfind("PRIVATE.ZIP"), std::string::npos);
  EXPECT_EQ(copies_in_memory(doors[0], stored), 0);
  EXPECT_EQ(copies_in_memory(doors[0], upper), 0);
  ASSERT_TRUE(caller.key('q', "Returning to"));
  EXPECT_EQ(caller.line.wait_exit(30000), 0);
}

// The call first tests DEMO.ZIP and takes a member from it, so that a personal archive already
// exists when the switching starts. Members taken after a switch must land in that same archive.
TEST(ChooseArchiveCall, RefusalsThenSwitchesThatMoveEveryMenuToTheNewArchive) {
  PersonalBbs bbs;
  std::filesystem::remove(bbs.host("FILES/UTILS/IMPLODE1.ZIP"));  // its record stays
  Caller caller(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP");
  ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << caller.line.output();
  ASSERT_TRUE(caller.key('t', kReturn));
  ASSERT_TRUE(caller.key('\r', kPrompt));
  ASSERT_TRUE(caller.key('c', kNumberPrompt));
  // Member 1 of DEMO.ZIP is FILE_ID.DIZ, the first name in the final listing of the personal
  // archive.
  ASSERT_TRUE(caller.choose("1", kQuestion));
  ASSERT_TRUE(caller.key('n', kPrompt));

  ASSERT_TRUE(caller.key('v', kNamePrompt));
  // A name to type and the refusal expected for it. The text is used twice: on the line right
  // after a colour sequence, and in the log after six blanks.
  struct Refused {
    std::string name;
    std::string text;
  } refused[] = {
      {"DEMO.ZIP", "Same compress file, NO ACTION REQUIRE"},
      {"FOO", "FOO - Invalid ARChive filename"},
      {"NOPE.ZIP", "NOPE.ZIP do not exist."},
      {"SYSOP.ZIP", " you dont have access to this file."},
      {"OLDSTUFF.ZIP", "OLDSTUFF.ZIP is not available at this time."},
      {"MYFILE02.ZIP", "MYFILE02.ZIP is not available at this time."},
      {"IMPLODE1.ZIP", "IMPLODE1.ZIP is not available on-line.  SysOp will be notify"},
  };
  for (const Refused& r : refused) {
    const std::size_t from = caller.line.output().size();
    // A refusal leads back to the name prompt, so the next name can be typed without pressing v
    // again.
    ASSERT_TRUE(type_name(caller, r.name, kNamePrompt));
    EXPECT_NE(caller.since(from).find("\x1b[0;1;31;40m" + r.text), std::string::npos)
        << r.name << caller.since(from);
  }
  // A wrong password: one mask a key, never the key itself.
  std::size_t from = caller.line.output().size();
  ASSERT_TRUE(type_name(caller, "PRIVATE.ZIP", "Please enter the password "));
  ASSERT_TRUE(
      type_name(caller, "WRONG", "SECURITY VIOLATION - incorrect password for PRIVATE.ZIP", '*'));
  EXPECT_NE(caller.since(from).find("*****"), std::string::npos);
  EXPECT_EQ(caller.since(from).find("WRONG"), std::string::npos);
  // The name prompt returns by itself after the violation, so no key is sent. Starting past the
  // mark keeps the prompts of the earlier refusals from matching.
  ASSERT_TRUE(caller.line.wait_for(kNamePrompt, 5000, from + 10));

  // IMPLODE5.ZIP: free, five members. D, R, C and T then work on it.
  ASSERT_TRUE(type_name(caller, "IMPLODE5.ZIP", kPrompt));
  // The menu names the current archive, so this line shows that the switch took effect.
  EXPECT_NE(caller.line.output().rfind("Display files in \x1b[0;1;36;40mIMPLODE5.ZIP"),
            std::string::npos);
  ASSERT_TRUE(caller.key('c', kNumberPrompt));
  from = caller.line.output().size();
  ASSERT_TRUE(caller.choose("2", kQuestion));
  // Member 2 is taken from the new archive: 4MAP.EXE belongs to IMPLODE5.ZIP, so C must have moved
  // along with the menu.
  EXPECT_NE(caller.since(from).find("Extracting 4MAP.EXE"), std::string::npos);
  ASSERT_TRUE(caller.key('n', kPrompt));
  ASSERT_TRUE(caller.key('t', kReturn));
  ASSERT_TRUE(caller.key('\r', kPrompt));

  // PRIVATE.ZIP with its password: one member, so C is closed for it.
  ASSERT_TRUE(caller.key('v', kNamePrompt));
  ASSERT_TRUE(type_name(caller, "PRIVATE.ZIP", "Please enter the password "));
  // The password is accepted in lower case. The log is searched for both spellings below, since
  // either form would give it away.
  ASSERT_TRUE(type_name(caller, "openup", kPrompt, '*'));
  from = caller.line.output().size();
  // With one member, even the first transfer would take more than half, so the option is refused
  // at once.
  ASSERT_TRUE(caller.key('c', kReturn));
  EXPECT_NE(caller.since(from).find(kRefusal), std::string::npos);
  EXPECT_EQ(caller.since(from).find("If you are viewing"), std::string::npos);
  ASSERT_TRUE(caller.key('\r', kPrompt));

  // The caller's own personal archive, password protected: accepted at once.
  ASSERT_TRUE(caller.key('v', kNamePrompt));
  // The awaited reaction is the menu prompt, so a request for a password here would fail the test.
  ASSERT_TRUE(type_name(caller, "MYFILE01.ZIP", kPrompt));
  from = caller.line.output().size();
  ASSERT_TRUE(caller.key('c', kReturn));
  EXPECT_NE(caller.since(from).find(" *  If you are viewing MYFILE01.ZIP"), std::string::npos);
  ASSERT_TRUE(caller.key('\r', kPrompt));
  ASSERT_TRUE(caller.key('q', "Returning to"));
  EXPECT_EQ(caller.line.wait_exit(30000), 0);

  // An exact comparison: the three accepted switches in their order, with no line for a refused
  // name or for DEMO.ZIP, which the call started with.
  EXPECT_EQ(read_host_file(bbs.host("BBS/ACTIVITY.LOG")),
            "      * Compressed file viewed on IMPLODE5.ZIP\r\n"
            "      * Compressed file viewed on PRIVATE.ZIP\r\n"
            "      * Compressed file viewed on MYFILE01.ZIP\r\n");
  const std::string log = bbs.log();
  for (const Refused& r : refused)
    EXPECT_NE(log.find("      " + r.text + "\r\n"), std::string::npos) << r.text;
  EXPECT_NE(log.find("      Test DEMO.ZIP integrity\r\n"), std::string::npos);
  EXPECT_NE(log.find("      Test IMPLODE5.ZIP integrity\r\n"), std::string::npos);
  EXPECT_NE(log.find("      *****  Viewed IMPLODE5.ZIP *****\r\n"), std::string::npos);
  EXPECT_EQ(log.find("openup"), std::string::npos);
  EXPECT_EQ(log.find("OPENUP"), std::string::npos);
  EXPECT_EQ(log.find("WRONG"), std::string::npos);
  // One member from each of the two archives, in the order of transfer: the switch went on with
  // the personal archive instead of starting a new one.
  EXPECT_EQ(zip_names(bbs.host("BBS/MYF/MYFILE01.ZIP")), "FILE_ID.DIZ\n4MAP.EXE\n");
  EXPECT_TRUE(files_starting_with(bbs.host("WORK"), "QX!").empty());
}

// The record of IMPLODE1.ZIP is found but its file is gone, so the switch fails late, after the
// lookup. Menu, listing and member grid must still belong to DEMO.ZIP.
TEST(ChooseArchiveCall, AFailedSwitchLeavesThePreviousArchiveCurrent) {
  PersonalBbs bbs;
  std::filesystem::remove(bbs.host("FILES/UTILS/IMPLODE1.ZIP"));
  Caller caller(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP");
  ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << caller.line.output();
  ASSERT_TRUE(caller.key('v', kNamePrompt));
  ASSERT_TRUE(type_name(caller, "IMPLODE1.ZIP", kNamePrompt));
  std::size_t menu_from = caller.line.output().size();
  // M typed in place of a name leaves the name prompt for the main menu.
  ASSERT_TRUE(type_name(caller, "M", kPrompt));
  EXPECT_NE(caller.since(menu_from).find("Display files in \x1b[0;1;36;40mDEMO.ZIP"),
            std::string::npos);
  // D reads the listing file: still DEMO.ZIP's; R's grid has its members.
  std::size_t from = caller.line.output().size();
  ASSERT_TRUE(caller.key('d', kReturn));
  EXPECT_NE(caller.since(from).find("README.TXT"), std::string::npos) << caller.since(from);
  ASSERT_TRUE(caller.key('\r', kPrompt));
  from = caller.line.output().size();
  ASSERT_TRUE(caller.key('r', kNumberPrompt));
  EXPECT_NE(caller.since(from).find("WHATSNEW.TXT"), std::string::npos);
  // A number beyond the members leads back to the menu, which serves here as the way out of R.
  ASSERT_TRUE(caller.choose("999", kPrompt));
  ASSERT_TRUE(caller.key('q', "Returning to"));
  EXPECT_EQ(caller.line.wait_exit(30000), 0);
  // The file is not even created, because no switch succeeded.
  EXPECT_FALSE(host_file_exists(bbs.host("BBS/ACTIVITY.LOG")));
}

TEST(ChooseArchiveCall, TheFileAreasAndAnAreaListing) {
  PersonalBbs bbs;
  Caller caller(bbs, "C:\\FILES\\GENERAL\\DEMO.ZIP");
  ASSERT_TRUE(caller.line.wait_for(kPrompt, 20000)) << caller.line.output();
  ASSERT_TRUE(caller.key('v', kNamePrompt));
  const std::string area_prompt = "] for previous menu \xcd\xcd\xcd\x10 ";
  std::size_t from = caller.line.output().size();
  ASSERT_TRUE(type_name(caller, "L", area_prompt));
  const std::vector<std::string> screen = screen_lines(caller.since(from));
  std::string areas;
  // The lines are joined again without colour sequences, so one search can cover a whole row.
  for (const std::string& line : screen) areas += line + "\n";
  // The second column starts 40 characters in: "[A] - General Files" is 19 wide and gets 21
  // blanks, "[C] - Games" is 11 and gets 29, and the bare "[Y] - " is 6 and gets 34.
  EXPECT_NE(areas.find("[A] - General Files" + std::string(21, ' ') + "[B] - Utilities"),
            std::string::npos)
      << areas;
  EXPECT_NE(areas.find("[C] - Games" + std::string(29, ' ') + "[D] - " + std::string(31, ' ')),
            std::string::npos)
      << areas;
  EXPECT_NE(areas.find("[Y] - " + std::string(34, ' ') + "[Z] - "), std::string::npos);
  EXPECT_NE(areas.find("THE DEMO BOARD FILE AREAS"), std::string::npos);
  // D and Z are not the caller's: ignored. A lower-case a lists area A.
  caller.line.send("dz");
  from = caller.line.output().size();
  ASSERT_TRUE(caller.key('a', kReturn));
  const std::string listing = caller.since(from);
  EXPECT_NE(listing.find("General files for everyone."), std::string::npos);
  EXPECT_NE(listing.find("Listing: "), std::string::npos);
  EXPECT_NE(listing.find("DEMO.ZIP"), std::string::npos);
  // OLDSTUFF.ZIP is listed although V refuses to open it, while PRIVATE.ZIP does not appear in
  // this area's listing.
  EXPECT_NE(listing.find("OLDSTUFF.ZIP"), std::string::npos);
  EXPECT_EQ(listing.find("PRIVATE.ZIP"), std::string::npos);
  EXPECT_NE(listing.find("Up by: "), std::string::npos);
  // The way back takes two steps: one C/R from the listing to the areas, another from the areas to
  // the name prompt.
  ASSERT_TRUE(caller.key('\r', area_prompt));
  ASSERT_TRUE(caller.key('\r', kNamePrompt));
  ASSERT_TRUE(type_name(caller, "M", kPrompt));
  ASSERT_TRUE(caller.key('q', "Returning to"));
  EXPECT_EQ(caller.line.wait_exit(30000), 0);
}

}  // namespace
}  // namespace e2e
