// Times the door's own FILESPEC.DAT search (door::find_archive_record
// through the DOS layer) for the name of the last record of a file of
// 1,000,000 records, against reading the same file once with
// `cat FILE >/dev/null`, both as whole processes in the same run, and shows
// that the search's memory stays flat with the file's size (its peak
// resident size on a file of 10,000 records and on the big one).
//
//   filespec_search_bench [--records N] [--reps N] [--dir DIR] [--keep]
//
// Each search run is this program started again with --search (linked
// statically, as cat is nearly so, so that neither pays much to start); the
// start-up of both is measured on the small file and shown, with the ratio
// it leaves out. Exits 1 when the search does not find the last record,
// takes more than 1.2 times the floor with or without the start-up, or
// grows by more than 1 MB with the file.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "door/filebase/archive_lookup.h"
#include "platform/dos/dos.h"
#include "platform/dos/spawn.h"
#include "shared/host_records.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLastName = "LASTFILE.ZIP";
constexpr double kMaxRatio = 1.2;
constexpr long kMaxGrowthKb = 1024;

struct Options {
  long records = 1000000;
  int reps = 31;
  std::string dir;
  bool keep = false;
};

struct Run {
  double seconds = 0;
  long max_rss_kb = 0;
  int status = -1;
};

// Runs argv with standard output to `out`; its time and peak resident size
// (the wait takes the child's resource use, which dos::wait_for does not
// give).
Run run(const std::vector<std::string>& argv, const std::string& out) {
  dos::SpawnRequest request;
  request.argv = argv;
  request.out = dos::Redirect::to_file(out);
  Run r;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = dos::spawn(request);
  if (pid < 0) return r;
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return r;
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.max_rss_kb = usage.ru_maxrss;
  r.status = dos::exit_code(status);
  return r;
}

// FILESPEC.DAT of `records` file records (header record 1 first), written
// a block at a time; the last record's name is kLastName and no other
// record holds it.
void write_filespec(const fs::path& path, long records) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block = bbs::encode_filespec({});  // record 1
  door::FilespecRecord r;
  r.area = 'A';
  r.description1 = "A file of the benchmark's file base";
  r.uploader = "THE SYSOP";
  for (long i = 1; i <= records; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07ld.ZIP", i % 10000000);
    r.name = i == records ? kLastName : name;
    r.size = static_cast<std::int32_t>(i);
    r.date = 140000 + static_cast<std::int32_t>(i % 3000);
    block += bbs::encode_filespec_record(r);
    if (block.size() >= (1 << 20) || i == records) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The child: the door's search on drive C = dir; prints the record number.
int search_child(const std::string& dir, const std::string& name) {
  dos::DriveMap drives;
  drives.set('C', dir);
  dos::Dos dos(drives);
  auto found = door::find_archive_record(dos, "C:\\", name);
  if (!found) return 3;
  std::printf("%zu %d\n", found->number, found->record.size);
  return 0;
}

// The door's search inside this process, and a plain read of the file
// through the same DOS layer with cat's 128 KB pieces: the search's own cost
// without a process start.
double search_in_process(const std::string& dir, const std::string& name) {
  dos::DriveMap drives;
  drives.set('C', dir);
  dos::Dos dos(drives);
  const auto start = std::chrono::steady_clock::now();
  auto found = door::find_archive_record(dos, "C:\\", name);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!found) throw std::runtime_error("the search in process found nothing");
  return s;
}

double read_in_process(const std::string& dir) {
  dos::DriveMap drives;
  drives.set('C', dir);
  dos::Dos dos(drives);
  const auto start = std::chrono::steady_clock::now();
  door::FilespecFile file(dos, "C:\\FILESPEC.DAT");
  std::vector<char> buffer(131072);
  while (file.read(buffer.data(), buffer.size()) > 0) {
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--search") == 0) return search_child(argv[2], argv[3]);

  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--records" && i + 1 < argc) {
      o.records = std::atol(argv[++i]);
    } else if (a == "--reps" && i + 1 < argc) {
      o.reps = std::atoi(argv[++i]);
    } else if (a == "--dir" && i + 1 < argc) {
      o.dir = argv[++i];
    } else if (a == "--keep") {
      o.keep = true;
    } else {
      std::fprintf(stderr, "usage: %s [--records N] [--reps N] [--dir DIR] [--keep]\n", argv[0]);
      return 2;
    }
  }
  if (o.records < 1 || o.reps < 1) return 2;
  try {
    const fs::path root = o.dir.empty() ? fs::temp_directory_path() /
                                              ("arks-bench-filespec-" + std::to_string(::getpid()))
                                        : fs::path(o.dir);
    const fs::path big = root / "BIG";
    const fs::path small = root / "SMALL";
    fs::create_directories(big);
    fs::create_directories(small);
    write_filespec(big / "FILESPEC.DAT", o.records);
    write_filespec(small / "FILESPEC.DAT", std::min(o.records, 10000L));
    const std::string big_file = (big / "FILESPEC.DAT").string();
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string out = (root / "SEARCH.OUT").string();

    // Warm the page cache, and check the answer once.
    run({"cat", big_file}, "/dev/null");
    Run first = run({self, "--search", big.string(), kLastName}, out);
    const std::string answer = read_all(out);
    const std::string expected =
        std::to_string(o.records + 1) + " " + std::to_string(o.records) + "\n";
    if (first.status != 0 || answer != expected) {
      std::fprintf(stderr, "the search gave \"%s\" (status %d), not record %ld\n", answer.c_str(),
                   first.status, o.records + 1);
      return 1;
    }

    std::vector<double> cat_times, search_times, small_cat_times, small_search_times;
    std::vector<double> inner_search_times, inner_read_times;
    const std::string small_file = (small / "FILESPEC.DAT").string();
    long big_rss = 0;
    for (int i = 0; i < o.reps; ++i) {
      // Alternating, so that a busy moment of the machine hits all alike.
      Run c = run({"cat", big_file}, "/dev/null");
      Run s = run({self, "--search", big.string(), kLastName}, "/dev/null");
      Run sc = run({"cat", small_file}, "/dev/null");
      Run ss = run({self, "--search", small.string(), kLastName}, "/dev/null");
      if (c.status != 0 || s.status != 0 || sc.status != 0 || ss.status != 0) {
        throw std::runtime_error("a run failed");
      }
      cat_times.push_back(c.seconds);
      search_times.push_back(s.seconds);
      small_cat_times.push_back(sc.seconds);
      small_search_times.push_back(ss.seconds);
      big_rss = std::max(big_rss, s.max_rss_kb);
      inner_search_times.push_back(search_in_process(big.string(), kLastName));
      inner_read_times.push_back(read_in_process(big.string()));
    }
    Run small_run = run({self, "--search", small.string(), kLastName}, "/dev/null");
    const std::uintmax_t bytes = fs::file_size(big_file);

    const double cat_s = median(cat_times);
    const double search_s = median(search_times);
    const double ratio = search_s / cat_s;
    const long growth = big_rss - small_run.max_rss_kb;
    std::printf("FILESPEC.DAT: %ld records, %ju bytes; %d runs each, medians\n", o.records, bytes,
                o.reps);
    std::printf("  cat FILE >/dev/null        %8.1f ms  (%.0f MB/s)\n", cat_s * 1e3,
                static_cast<double>(bytes) / cat_s / 1e6);
    std::printf("  door search, last record   %8.1f ms  (%.0f MB/s)\n", search_s * 1e3,
                static_cast<double>(bytes) / search_s / 1e6);
    std::printf("  ratio search / cat         %8.2f  (limit %.1f)\n", ratio, kMaxRatio);
    const double cat_start = median(small_cat_times);
    const double search_start = median(small_search_times);
    const double net_ratio = (search_s - search_start) / (cat_s - cat_start);
    std::printf("  on 10000 records (start-up): cat %.1f ms, search %.1f ms\n", cat_start * 1e3,
                search_start * 1e3);
    std::printf("  ratio without start-up     %8.2f  (limit %.1f)\n", net_ratio, kMaxRatio);
    std::printf("  in this process: search %.1f ms, plain 128 KB reads %.1f ms (ratio %.2f)\n",
                median(inner_search_times) * 1e3, median(inner_read_times) * 1e3,
                median(inner_search_times) / median(inner_read_times));
    std::printf("  peak resident size: %ld KB on %ld records, %ld KB on 10000 (growth %ld KB)\n",
                big_rss, o.records, small_run.max_rss_kb, growth);
    if (!o.keep) fs::remove_all(root);
    if (ratio > kMaxRatio || net_ratio > kMaxRatio || growth > kMaxGrowthKb) {
      std::printf("FAILED\n");
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "filespec_search_bench: %s\n", e.what());
    return 1;
  }
}
