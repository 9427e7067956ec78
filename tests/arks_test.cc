// The companion `arks`, the real program: run as ARKS.EXE through the
// command shell from the BBS directory as the door runs it, and twenty at
// once on one FILESPEC.DAT, as twenty nodes ending their calls together.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "door/filebase/archive_lookup.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "platform/dos/spawn.h"
#include "shared/day_count.h"
#include "shared/filespec_reader.h"
#include "shared/host_records.h"
#include "tests/process_driver.h"

namespace e2e {
namespace {

namespace fsd = door::filespec;

void write_host_file(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  ::chmod(path.c_str(), mode);
}

std::string handoff(const std::string& password, const std::string& archive, char area) {
  return "THE SYSOP\r\n" + password + "\r\nC:\\BBS\\FILESPEC.DAT\r\n" + archive + "\r\n" +
         std::string(1, area) + "\r\n \r\n";
}

std::int32_t today() {
  dos::SystemClock clock;
  return static_cast<std::int32_t>(shared::date_to_day(*shared::parse_date(clock.date_text())));
}

// The host's records of the FILESPEC.DAT the tests start from.
std::vector<door::FilespecRecord> host_files() {
  std::vector<door::FilespecRecord> files;
  for (int i = 0; i < 5; ++i) {
    door::FilespecRecord r;
    r.name = "HOST" + std::to_string(i) + ".ZIP";
    r.area = static_cast<char>('A' + i);
    r.size = 1000 + i;
    r.date = 140000 + i;
    r.description1 = "A file of the host's";
    r.uploader = "SOMEONE";
    r.downloads = 3;
    files.push_back(r);
  }
  return files;
}

TEST(Arks, RunAsArksExeFromTheBbsDirectoryItOffersThePersonalArchive) {
  Scratch scratch;
  {
    Driven init(program({bin_dir() + "/bbshost", "init", scratch.path()}));
    ASSERT_EQ(init.wait_exit(), 0) << init.output();
  }
  const std::string bbs = scratch.path() + "/BBS";
  std::filesystem::copy_file(
      std::filesystem::path(scratch.path()) / "FILES" / "GENERAL" / "DEMO.ZIP",
      bbs + "/MYF/MYFILE01.ZIP");
  const auto size = std::filesystem::file_size(bbs + "/MYF/MYFILE01.ZIP");
  const std::string password = "Pa$$word7";
  write_host_file(bbs + "/ARKS.DAT", handoff(password, "C:\\BBS\\MYF\\MYFILE01.ZIP", 'E'), 0600);

  Launch l = program({bin_dir() + "/dos", "/C", "ARKS.EXE"});
  l.env = {"DOS_DRIVE_C=" + scratch.path(), path_with_bin()};
  l.cwd = bbs;
  const std::int32_t before = today();
  {
    Driven run(l);
    EXPECT_EQ(run.wait_exit(), 0) << run.output();
    EXPECT_EQ(run.output(), "") << "arks is quiet when it succeeds";
  }
  const std::int32_t after = today();

  // The door's own search finds it as the caller will ask for it.
  dos::DriveMap drives;
  drives.set('C', scratch.path());
  dos::Dos dos(drives);
  auto found = door::find_archive_record(dos, "C:\\BBS\\", "MYFILE01.ZIP");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->record.area, 'E');
  EXPECT_EQ(found->record.password, password);
  EXPECT_NE(found->record.status, fsd::kStatusFree);
  EXPECT_NE(found->record.status, fsd::kStatusNotAvailable);
  EXPECT_EQ(found->record.size, static_cast<std::int32_t>(size));
  EXPECT_TRUE(found->record.date == before || found->record.date == after);
  EXPECT_EQ(door::access_verdict(found->record, "MYFILE01.ZIP", "ABCDE", "MYFILE01.ZIP").kind,
            door::AccessVerdict::Kind::accept);
  // One record of that name: the demo's was replaced, not doubled.
  const std::string filespec = read_host_file(bbs + "/FILESPEC.DAT");
  int named = 0;
  for (std::size_t n = 2; n <= filespec.size() / fsd::kRecordSize; ++n) {
    named += door::read_filespec_record(filespec, n)->name == "MYFILE01.ZIP";
  }
  EXPECT_EQ(named, 1);

  // A bad hand-off is told, without the password, and changes nothing.
  write_host_file(bbs + "/ARKS.DAT", handoff(password, "C:\\BBS\\MYF\\MYFILE01.ZIP", '9'), 0600);
  {
    Driven run(l);
    EXPECT_EQ(run.wait_exit(), 1) << run.output();
    EXPECT_NE(run.output().find("ARKS.DAT line 5"), std::string::npos) << run.output();
    EXPECT_NE(run.output().find("FILESPEC.DAT not touched"), std::string::npos) << run.output();
    EXPECT_EQ(run.output().find(password), std::string::npos) << run.output();
  }
  EXPECT_EQ(read_host_file(bbs + "/FILESPEC.DAT"), filespec);
}

// Starts `arks` in `dir` with drive C at `root`; its output goes to
// dir/ARKS.OUT and dir/ARKS.ERR. Returns the process id, or -1 when it
// could not start: a machine short of processes for a moment is waited for.
pid_t start_arks(const std::string& root, const std::string& dir) {
  dos::SpawnRequest request;
  request.argv = {bin_dir() + "/arks"};
  request.env = dos::environment_with({"DOS_DRIVE_C=" + root}, {"DOS_DRIVE_"});
  request.dir = dir;
  request.out = dos::Redirect::to_file(dir + "/ARKS.OUT");
  request.err = dos::Redirect::to_file(dir + "/ARKS.ERR");
  pid_t pid = -1;
  for (int attempt = 0; attempt < 200 && pid < 0; ++attempt) {
    pid = dos::spawn(request);
    if (pid < 0) ::usleep(50000);
  }
  return pid;
}

TEST(Arks, TwentyNodesAtOnceNeitherTearNorLoseNorDoubleARecord) {
  constexpr int kNodes = 20;
  constexpr int kRounds = 50;
  Scratch scratch;
  const std::string root = scratch.path();
  const std::string base = bbs::encode_filespec(host_files());
  const std::string filespec_path = root + "/BBS/FILESPEC.DAT";
  write_host_file(filespec_path, base);

  auto name_of = [](int node) {
    char name[16];
    std::snprintf(name, sizeof name, "MYFILE%02d.ZIP", node);
    return std::string(name);
  };
  auto node_dir = [&](int node) { return root + "/NODE" + std::to_string(node); };

  for (int round = 0; round < kRounds; ++round) {
    // Even rounds start from the host's records alone, so every node adds
    // its record at the end at once; odd rounds replace them all.
    if (round % 2 == 0) write_host_file(filespec_path, base);
    std::map<std::string, std::int32_t> size_of;
    for (int node = 1; node <= kNodes; ++node) {
      const std::int32_t size = 100 + round * kNodes + node;
      write_host_file(root + "/BBS/MYF/" + name_of(node), std::string(size, 'z'));
      size_of[name_of(node)] = size;
      // Each run deletes the hand-off it has read.
      write_host_file(node_dir(node) + "/ARKS.DAT",
                      handoff("pw" + std::to_string(node), "C:\\BBS\\MYF\\" + name_of(node), 'E'),
                      0600);
    }
    std::vector<pid_t> pids;
    for (int node = 1; node <= kNodes; ++node) pids.push_back(start_arks(root, node_dir(node)));
    for (int node = 1; node <= kNodes; ++node) {
      const pid_t pid = pids[node - 1];
      ASSERT_GT(pid, 0) << "round " << round << " node " << node << ": arks did not start";
      ASSERT_EQ(dos::exit_code(dos::wait_for(pid)), 0)
          << "round " << round << " node " << node << ": "
          << read_host_file(node_dir(node) + "/ARKS.ERR");
      EXPECT_EQ(read_host_file(node_dir(node) + "/ARKS.OUT"), "");
    }

    const std::string after = read_host_file(filespec_path);
    ASSERT_EQ(after.size(), base.size() + kNodes * fsd::kRecordSize) << "round " << round;
    ASSERT_EQ(after.substr(0, base.size()), base) << "round " << round;
    std::map<std::string, int> seen;
    for (std::size_t n = base.size() / fsd::kRecordSize + 1; n <= after.size() / fsd::kRecordSize;
         ++n) {
      const std::string bytes = after.substr((n - 1) * fsd::kRecordSize, fsd::kRecordSize);
      const door::FilespecRecord r = door::decode_filespec_record(bytes);
      ASSERT_TRUE(size_of.count(r.name)) << "round " << round << " record " << n << ": " << r.name;
      ++seen[r.name];
      // Whole: the record is exactly what its node wrote.
      door::FilespecRecord expected = r;
      expected.password = "pw" + std::to_string(std::stoi(r.name.substr(6, 2)));
      expected.area = 'E';
      expected.size = size_of[r.name];
      expected.status = fsd::kStatusPassword;
      expected.downloads = 0;
      EXPECT_EQ(bbs::encode_filespec_record(expected), bytes)
          << "round " << round << " record " << n << " " << r.name;
    }
    for (const auto& [name, size] : size_of) {
      EXPECT_EQ(seen[name], 1) << "round " << round << ": " << name;
    }
    if (::testing::Test::HasFailure()) break;
  }
}

// A full disk under FILESPEC.DAT: a run whose record cannot all be written
// leaves the file as it was, byte for byte.

// What a child needs to start arks after fork: every string made before.
struct ArksExec {
  std::vector<std::string> argv_text, env_text;
  std::vector<char*> argv, env;
  std::string dir, err;
  ArksExec(const std::string& node_dir, const std::vector<std::string>& settings)
      : argv_text{bin_dir() + "/arks"},
        env_text(dos::environment_with(settings, {"DOS_DRIVE_"})),
        dir(node_dir),
        err(node_dir + "/ARKS.ERR") {
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
  }
  // In a child: no return. `limit` > 0 sets a file-size limit first.
  [[noreturn]] void run(rlim_t limit) {
    if (limit > 0) {
      const struct rlimit fsize = {limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &fsize) != 0) ::_exit(126);
    }
    ::alarm(60);  // a run that hangs ends
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::dup2(fd, 2) < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), env.data());
    ::_exit(127);
  }
};

// FILESPEC.DAT of `records` whole records: record 1 and the host's.
std::string filespec_of(std::size_t records) {
  std::vector<door::FilespecRecord> files;
  for (std::size_t i = 1; i < records; ++i) {
    door::FilespecRecord r;
    r.name = "HOST" + std::to_string(i) + ".ZIP";
    r.uploader = "SOMEONE";
    r.size = static_cast<std::int32_t>(i);
    files.push_back(r);
  }
  return bbs::encode_filespec(files);
}

TEST(Arks, AWriteCutShortByAFileSizeLimitLeavesFilespecAsItWas) {
  struct Case {
    const char* what;
    std::string filespec;
    rlim_t limit;  // where writes stop
  } cases[] = {
      // 23 records end 2 bytes short of 4096: 2 of the new record's bytes fit.
      {"a record added at the end", filespec_of(23), 4096},
      {"a header record made whole first", "HOST", 100},
      {"the header fits, its record not", std::string(50, 'h'), 200},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    const std::string root = scratch.path();
    write_host_file(root + "/BBS/FILESPEC.DAT", c.filespec);
    write_host_file(root + "/BBS/MYF/MYFILE01.ZIP", "zip");
    write_host_file(root + "/BBS/ARKS.DAT", handoff("pw", "C:\\BBS\\MYF\\MYFILE01.ZIP", 'E'), 0600);
    ArksExec exec(root + "/BBS", {"DOS_DRIVE_C=" + root});
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) exec.run(c.limit);
    EXPECT_EQ(exit_within(pid, 90000), 1) << c.what;
    const std::string told = read_host_file(exec.err);
    EXPECT_NE(told.find("Disk full"), std::string::npos) << c.what << ": " << told;
    EXPECT_NE(told.find("MYFILE01.ZIP is not offered for download"), std::string::npos)
        << c.what << ": " << told;
    const std::string after = read_host_file(root + "/BBS/FILESPEC.DAT");
    EXPECT_EQ(after.size(), c.filespec.size()) << c.what;
    EXPECT_TRUE(after == c.filespec) << c.what << ": the bytes changed";
  }
}

// A run of arks on a full tmpfs, in a child of this process. Every path
// and byte is made before the fork, so that the child only makes system
// calls.
struct FullTmpfsRun {
  std::string mount_point, bbs, filespec_path, archive_path, handoff_path, filler_path, result;
  std::string filespec, handoff_text;
  ArksExec exec;
  FullTmpfsRun(const std::string& scratch, const std::string& bytes)
      : mount_point(scratch + "/mnt"),
        bbs(mount_point + "/BBS"),
        filespec_path(bbs + "/FILESPEC.DAT"),
        archive_path(bbs + "/MYFILE01.ZIP"),
        handoff_path(bbs + "/ARKS.DAT"),
        filler_path(mount_point + "/FILLER"),
        result(scratch + "/RESULT"),
        filespec(bytes),
        handoff_text(handoff("pw", "C:\\BBS\\MYFILE01.ZIP", 'E')),
        exec(bbs, {"DOS_DRIVE_C=" + mount_point}) {
    exec.err = scratch + "/ARKS.ERR";  // outside the tmpfs
  }

  static bool put(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool ok =
        fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) ::close(fd);
    return ok;
  }
  // The child gives up: this machine gives it no mount of its own. The
  // reason goes to `result`, the exit code is 77.
  [[noreturn]] void no_mount(const char* why) const {
    const char* name = ::strerrorname_np(errno);
    if (put(result, why) && name != nullptr) {
      const int fd = ::open(result.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      if (fd >= 0 && ::write(fd, name, std::strlen(name)) > 0) ::close(fd);
    }
    ::_exit(77);
  }

  // In the child: a mount namespace of its own (nothing outlives it), a
  // tmpfs with drive C on it, every page of it taken, and arks run there.
  // FILESPEC.DAT's bytes afterwards go to `result`; the exit code is arks's.
  [[noreturn]] void run() {
    if (::unshare(CLONE_NEWNS) != 0) no_mount("no mount namespace of its own (unshare): ");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      no_mount("mounts cannot be made private: ");
    if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=16k") != 0)
      no_mount("no tmpfs could be mounted: ");
    if (::mkdir(bbs.c_str(), 0755) != 0 || !put(filespec_path, filespec) ||
        !put(archive_path, "zip") || !put(handoff_path, handoff_text))
      ::_exit(125);
    // arks removes the hand-off once read; a second name keeps its page
    // taken, so the disk is still full when FILESPEC.DAT grows.
    if (::link(handoff_path.c_str(), (mount_point + "/ARKS.KEEP").c_str()) != 0) ::_exit(125);
    const int filler = ::open(filler_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    static char page[4096];
    while (filler >= 0 && ::write(filler, page, sizeof page) > 0) {
    }
    if (filler < 0 || errno != ENOSPC) ::_exit(125);
    ::close(filler);

    const pid_t pid = ::fork();
    if (pid < 0) ::_exit(125);
    if (pid == 0) exec.run(0);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const int in = ::open(filespec_path.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(result.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ssize_t n = 0;
    while (in >= 0 && out >= 0 && (n = ::read(in, page, sizeof page)) > 0) {
      if (::write(out, page, static_cast<std::size_t>(n)) != n) ::_exit(125);
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 124);
  }
};

TEST(Arks, OnAFullTmpfsItSaysSoAndLeavesFilespecByteForByte) {
  Scratch scratch;
  const std::string filespec = filespec_of(23);  // 4,094 bytes: 2 short of a page
  FullTmpfsRun run(scratch.path(), filespec);
  std::filesystem::create_directories(run.mount_point);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) run.run();
  const int code = exit_within(pid, 120000);
  if (code == 77) GTEST_SKIP() << read_host_file(run.result);
  ASSERT_EQ(code, 1) << read_host_file(run.exec.err);
  const std::string told = read_host_file(run.exec.err);
  EXPECT_NE(told.find("Disk full"), std::string::npos) << told;
  EXPECT_NE(told.find("MYFILE01.ZIP is not offered for download"), std::string::npos) << told;
  const std::string after = read_host_file(run.result);
  EXPECT_EQ(after.size(), filespec.size());
  EXPECT_TRUE(after == filespec) << "the bytes changed";
}

}  // namespace
}  // namespace e2e
