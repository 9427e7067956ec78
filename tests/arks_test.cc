// The companion `arks`, the real program: run as ARKS.EXE through the
// command shell from the BBS directory as the door runs it, and twenty at
// once on one FILESPEC.DAT, as twenty nodes ending their calls together.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "door/filebase/archive_lookup.h"
#include "door/filebase/filespec_reader.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "platform/dos/spawn.h"
#include "shared/day_count.h"
#include "tests/process_driver.h"
#include "tools/host_records.h"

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

}  // namespace
}  // namespace e2e
