// Times the archiver stand-ins' listings against the host tools that list
// the same archives: PKUNZIP -vn against `unzip -v` on a 998-member ZIP, on
// one whose 998 long names all need 8.3 aliases of one stem, and ICE l against
// `lhasa v` on a 998-member LZH. Each run is a whole process, as the door
// starts it.
//
//   listing_bench [--reps N] [--bin DIR] [--members N] [--keep]

#include <fcntl.h>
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

#include "bench/bench_temp_dir.h"
#include "door/archive/family.h"
#include "door/archive/listing_parser.h"
#include "platform/dos/spawn.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  int reps = 200;
  int members = 998;
  std::string bin = ARKS_BIN_DIR;
  bool keep = false;
};

// Runs argv[0] (found along PATH unless it holds a slash) in `dir` with
// standard output to `out` and standard error discarded; returns the exit
// status, or -1 when it could not be started.
int run(const std::vector<std::string>& argv, const fs::path& dir, const std::string& out) {
  dos::SpawnRequest request;
  request.argv = argv;
  request.dir = dir.string();
  request.out = dos::Redirect::to_file(out);
  request.err = dos::Redirect::to_file("/dev/null");
  const pid_t pid = dos::spawn(request);
  if (pid < 0) return -1;
  const int status = dos::wait_for(pid);
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void must_run(const std::vector<std::string>& argv, const fs::path& dir,
              const std::string& out = "/dev/null") {
  if (run(argv, dir, out) != 0)
    throw std::runtime_error("failed: " + argv.at(0) + " " + argv.at(1));
}

std::string member_name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "M%04d.TXT", i);
  return name;
}

// A name no DOS would take, the same first six letters for every member.
std::string long_name(int i) {
  char name[40];
  std::snprintf(name, sizeof name, "a long member name %04d.text", i);
  return name;
}

// Seconds per run of `reps` runs of the command.
double time_runs(const std::vector<std::string>& argv, const fs::path& dir, int reps) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) {
    if (run(argv, dir, "/dev/null") < 0) throw std::runtime_error("cannot start " + argv[0]);
  }
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / reps;
}

// Lists once into a file and parses it, so that the timed runs are known to
// list the whole archive.
int offered_members(const std::vector<std::string>& argv, const fs::path& dir,
                    door::ArchiveFamily family) {
  const std::string out = (dir / "QX!-VVV").string();
  must_run(argv, dir, out);
  std::ifstream in(out, std::ios::binary);
  std::string listing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  door::MemberTable table;
  door::parse_listing_text(family, listing, table);
  return table.members();
}

void report(const char* what, double stand_in, double host) {
  std::printf("%-34s stand-in %8.3f ms   host %8.3f ms   ratio %5.2f\n", what, stand_in * 1e3,
              host * 1e3, stand_in / host);
}

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--reps" && i + 1 < argc) {
      o.reps = std::atoi(argv[++i]);
    } else if (a == "--members" && i + 1 < argc) {
      o.members = std::atoi(argv[++i]);
    } else if (a == "--bin" && i + 1 < argc) {
      o.bin = argv[++i];
    } else if (a == "--keep") {
      o.keep = true;
    } else {
      throw std::runtime_error(
          "usage: listing_bench [--reps N] [--members N] [--bin DIR] [--keep]");
    }
  }
  if (o.reps < 1 || o.members < 1 || o.members > 9999) throw std::runtime_error("bad count");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options o = parse_options(argc, argv);
    const std::string pkunzip = (fs::path(o.bin) / "pkunzip").string();
    const std::string ice = (fs::path(o.bin) / "ice").string();
    for (const std::string& p : {pkunzip, ice}) {
      if (access(p.c_str(), X_OK) != 0) throw std::runtime_error("no stand-in at " + p);
    }

    bench::TempDir temp(o.keep);
    const fs::path& dir = temp.path;
    std::vector<std::string> zip_make = {"zip", "-q", "-X", "BIG.ZIP"};
    std::vector<std::string> long_make = {"zip", "-q", "-X", "LONG.ZIP"};
    for (int i = 1; i <= o.members; ++i) {
      std::ofstream(dir / member_name(i), std::ios::binary)
          << "member " << i << "\r\n"
          << std::string(100 + i % 300, static_cast<char>('a' + i % 26)) << "\r\n";
      zip_make.push_back(member_name(i));
      std::ofstream(dir / long_name(i), std::ios::binary) << "member " << i << "\r\n";
      long_make.push_back(long_name(i));
    }

    std::printf("making %d-member archives in %s\n", o.members, dir.c_str());
    must_run(zip_make, dir);
    must_run(long_make, dir);
    for (int i = 1; i <= o.members; ++i) must_run({ice, "A", "BIG.ICE", member_name(i)}, dir);

    const std::vector<std::string> zip_stand_in = {pkunzip, "-vn", "BIG.ZIP"};
    const std::vector<std::string> zip_host = {"unzip", "-v", "BIG.ZIP"};
    const std::vector<std::string> long_stand_in = {pkunzip, "-vn", "LONG.ZIP"};
    const std::vector<std::string> long_host = {"unzip", "-v", "LONG.ZIP"};
    const std::vector<std::string> ice_stand_in = {ice, "l", "BIG.ICE"};
    const std::vector<std::string> ice_host = {"lhasa", "v", "BIG.ICE"};
    must_run(zip_host, dir);
    must_run(ice_host, dir);
    const int expected = std::min(o.members, door::kMaxEntries - 1);
    const int zip_offered = offered_members(zip_stand_in, dir, door::ArchiveFamily::kZip);
    const int long_offered = offered_members(long_stand_in, dir, door::ArchiveFamily::kZip);
    const int ice_offered = offered_members(ice_stand_in, dir, door::ArchiveFamily::kIce);
    std::printf(
        "parsed listings offer %d (ZIP), %d (long names) and %d (ICE) members, expected %d\n",
        zip_offered, long_offered, ice_offered, expected);

    std::printf("%d runs each, whole processes:\n", o.reps);
    report("PKUNZIP -vn  vs  unzip -v", time_runs(zip_stand_in, dir, o.reps),
           time_runs(zip_host, dir, o.reps));
    report("PKUNZIP -vn  vs  unzip -v, aliases", time_runs(long_stand_in, dir, o.reps),
           time_runs(long_host, dir, o.reps));
    report("ICE l        vs  lhasa v", time_runs(ice_stand_in, dir, o.reps),
           time_runs(ice_host, dir, o.reps));

    return zip_offered == expected && long_offered == expected && ice_offered == expected ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "listing_bench: %s\n", e.what());
    return 2;
  }
}
