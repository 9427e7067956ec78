// The archiver stand-ins' test and extract commands against the host tools
// doing the same work, on generated archives and on archives of the
// machine's own files, and the stand-ins' cost at the edges: a listing of
// one member (start-up) and the peak memory of a listing, a test and an
// extraction on 65,535 members.
// Every figure is whole processes, as the door starts them, run in turn
// with the host tool in the same run, so that a loaded machine slows both.
//
//   archiver_bench [--reps N] [--bin DIR] [--keep]
//
// Prints the median time of one run of each command, the ratio stand-in /
// host tool and the goal it is held to; exits 1 when a ratio misses its goal
// or a command did not do its work (a test row that is not what the archive
// holds, an extracted file that differs).

#include <sys/resource.h>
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
#include "bench/bench_temp_dir.h"
#include "platform/archivers/lzh_reader.h"
#include "platform/archivers/test_archives.h"
#include "platform/archivers/zip_reader.h"
#include "platform/dos/spawn.h"

namespace {

namespace fs = std::filesystem;

using bench::Options;

struct Ran {
  int status = -1;
  double seconds = 0;
  long max_rss_kib = 0;
};

// Runs argv (argv[0] along PATH unless it holds a slash) in `dir`, standard
// output to `out`, standard error dropped.
Ran run(const std::vector<std::string>& argv, const fs::path& dir,
        const std::string& out = "/dev/null") {
  dos::SpawnRequest request;
  request.argv = argv;
  request.dir = dir.string();
  request.in = dos::Redirect::to_file("/dev/null");
  request.out = dos::Redirect::to_file(out);
  request.err = dos::Redirect::to_file("/dev/null");
  Ran r;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = dos::spawn(request);
  if (pid < 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.max_rss_kib = usage.ru_maxrss;
  return r;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void spit(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

void must(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int g_missed = 0;

// Times `mine` and `host` in turn, `reps` times each, and reports the
// medians against the goal ratio.
void compare(const char* what, const std::vector<std::string>& mine,
             const std::vector<std::string>& host, const fs::path& dir, int reps, double goal,
             const std::string& mine_out = "/dev/null", const std::string& host_out = "/dev/null") {
  std::vector<double> a, b;
  for (int i = 0; i < reps; ++i) {
    a.push_back(run(mine, dir, mine_out).seconds);
    b.push_back(run(host, dir, host_out).seconds);
  }
  const double ma = median(a), mb = median(b);
  const bool ok = ma <= goal * mb;
  if (!ok) ++g_missed;
  std::printf("%-44s stand-in %8.2f ms  host %8.2f ms  ratio %5.2f  (goal %.2f)%s\n", what,
              ma * 1e3, mb * 1e3, ma / mb, goal, ok ? "" : "  MISSED");
}

std::string member_name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "M%04d.TXT", i);
  return name;
}

// Text that deflates about as real text does: numbered lines of words.
std::string text_of(std::size_t size, unsigned seed) {
  static const char* const kWords[] = {"archive", "member", "caller",  "door", "board",
                                       "file",    "test",   "listing", "node", "sysop",
                                       "modem",   "baud",   "upload",  "zip",  "message"};
  std::string out;
  out.reserve(size + 80);
  unsigned x = seed * 2654435761u + 1;
  std::size_t line = 0;
  while (out.size() < size) {
    out += std::to_string(++line);
    for (int w = 0; w < 9; ++w) {
      x = x * 1103515245u + 12345u;
      out += ' ';
      out += kWords[(x >> 16) % 15];
    }
    out += "\r\n";
  }
  out.resize(size);
  return out;
}

// Flips one byte in the middle of every member's data.
std::string damage_every_member(const std::string& zip) {
  std::string bytes = zip;
  const archivers::Catalogue cat =
      archivers::read_zip({reinterpret_cast<const unsigned char*>(zip.data()), zip.size()});
  for (const archivers::Member& m : cat.members) {
    if (m.packed == 0) continue;
    bytes[m.data_offset + m.packed / 2] ^= 0x5a;
  }
  return bytes;
}

// Counts the test rows of a stand-in's test output that say good.
int good_rows(const std::string& out, const std::string& good) {
  int n = 0;
  for (std::size_t at = 0; (at = out.find(good, at)) != std::string::npos; at += good.size()) ++n;
  return n;
}

// An LZH archive of level-0 stored members, as `ICE A` writes them.
std::string lzh_of(const std::vector<archivers::testing::Entry>& entries) {
  std::string members;
  for (const auto& e : entries) members += archivers::testing::lzh_level0(e);
  return archivers::testing::lzh_end(members);
}

// An LZH archive of `count` members M0001.TXT ..., each a copy of the one
// compressed member of a real archive (tests/data/LH1.LZH, -lh1-) under
// its own level-0 header.
std::string lh1_archive(int count) {
  const std::string real = slurp(fs::path(ARKS_TESTDATA_DIR) / "LH1.LZH");
  const archivers::Catalogue cat =
      archivers::read_lzh({reinterpret_cast<const unsigned char*>(real.data()), real.size()});
  must(cat.members.size() == 1, "LH1.LZH: one member expected");
  const archivers::Member& m = cat.members[0];
  const std::string data = real.substr(m.data_offset, m.packed);
  std::string out;
  for (int i = 1; i <= count; ++i) {
    const std::string name = member_name(i);
    std::string h = m.method_id.str();
    archivers::put32(h, static_cast<std::uint32_t>(m.packed));
    archivers::put32(h, static_cast<std::uint32_t>(m.length));
    archivers::put16(h, 0x6000);
    archivers::put16(h, 0x1571);
    h.push_back(0x20);
    h.push_back(0);
    h.push_back(static_cast<char>(name.size()));
    h += name;
    archivers::put16(h, m.crc);
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    out += std::string(1, static_cast<char>(h.size())) + static_cast<char>(sum & 0xff) + h + data;
  }
  return archivers::testing::lzh_end(out);
}

}  // namespace

// `archiver_bench --peak-rss PROGRAM ARGS...`: runs the program with its
// output to the file named by ARKS_BENCH_OUT and prints its peak resident
// memory in KiB. A program started straight from the benchmark would count
// the benchmark's own memory as its peak (it shares it until it starts its
// program); this helper is a fresh, small process.
// Up to `count` regular files of the machine's own (documentation, Perl and
// Python sources) that zip would store (`packed`: already compressed, .gz)
// or deflate (plain text), in a fixed order, at most 1 MiB each.
std::vector<fs::path> real_files(std::size_t count, bool packed) {
  std::vector<fs::path> found;
  for (const char* root : {"/usr/share/doc", "/usr/share/perl", "/usr/lib/python3"}) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    std::vector<fs::path> here;
    for (fs::recursive_directory_iterator
             it(root, fs::directory_options::skip_permission_denied, ec),
         end;
         it != end; it.increment(ec)) {
      if (ec) break;
      const fs::path& p = it->path();
      if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
      const std::string ext = p.extension().string();
      const bool gz = ext == ".gz";
      const bool text =
          ext == ".pm" || ext == ".py" || ext == ".pod" || p.filename() == "copyright";
      if (gz != packed || (!gz && !text)) continue;
      const auto size = fs::file_size(p, ec);
      if (ec || size == 0 || size > (1u << 20)) continue;
      here.push_back(p);
    }
    std::sort(here.begin(), here.end());
    found.insert(found.end(), here.begin(), here.end());
  }
  if (found.size() > count) found.resize(count);
  return found;
}

// A ZIP archive `zip_path` of real files, copied under flat 8.3 names
// (R0001.DAT, ...) so that both tools name each member alike; its member
// names in order.
std::vector<std::string> real_zip(const fs::path& zip_path, const fs::path& src,
                                  const std::vector<fs::path>& files) {
  const fs::path here = src / zip_path.stem();
  fs::create_directories(here);
  std::vector<std::string> argv = {"zip", "-q", "-X", zip_path.string()}, names;
  for (std::size_t i = 0; i < files.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "R%04u.DAT", static_cast<unsigned>(i + 1));
    fs::copy_file(files[i], here / name, fs::copy_options::overwrite_existing);
    argv.push_back(name);
    names.push_back(name);
  }
  must(!files.empty() && run(argv, here).status == 0, "zip of real files failed");
  fs::remove_all(here);
  return names;
}

// About `size` bytes of the machine's text files one after the other.
std::string real_text(std::size_t size) {
  std::string text;
  for (const fs::path& p : real_files(100000, false)) {
    text += slurp(p);
    if (text.size() >= size) break;
  }
  text.resize(std::min(text.size(), size));
  return text;
}

int peak_rss_helper(int argc, char** argv) {
  const char* out = std::getenv("ARKS_BENCH_OUT");
  const Ran r = run(std::vector<std::string>(argv + 2, argv + argc), fs::current_path(),
                    out != nullptr ? out : "/dev/null");
  std::printf("%ld\n", r.max_rss_kib);
  return r.status;
}

// The peak resident memory of one run of argv, in KiB.
long peak_rss(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& out) {
  std::vector<std::string> helper = {"/proc/self/exe", "--peak-rss"};
  helper.insert(helper.end(), argv.begin(), argv.end());
  setenv("ARKS_BENCH_OUT", out.c_str(), 1);
  const fs::path report = dir / "rss.txt";
  run(helper, dir, report.string());
  return std::atol(slurp(report).c_str());
}

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--peak-rss") return peak_rss_helper(argc, argv);
  try {
    const Options o = bench::parse_options(argc, argv, "archiver_bench");
    const std::string pkunzip = (fs::path(o.bin) / "pkunzip").string();
    const std::string ice = (fs::path(o.bin) / "ice").string();
    const std::string pak = (fs::path(o.bin) / "pak").string();
    for (const std::string& p : {pkunzip, ice, pak}) {
      must(access(p.c_str(), X_OK) == 0, "no stand-in at " + p);
    }
    bench::TempDir temp(o.keep);
    const fs::path dir = temp.path;
    const fs::path src = dir / "src";
    const fs::path out = dir / "out";
    fs::create_directories(src);
    fs::create_directories(out);
    constexpr int kMembers = 998;

    std::printf("making the archives in %s\n", dir.c_str());
    std::vector<std::string> zip_make = {"zip", "-q", "-X", (dir / "BIG.ZIP").string()};
    std::vector<archivers::testing::Entry> lzh_entries;
    for (int i = 1; i <= kMembers; ++i) {
      const std::string data = text_of(200 + (i * 37) % 3000, static_cast<unsigned>(i));
      spit(src / member_name(i), data);
      zip_make.push_back(member_name(i));
      lzh_entries.push_back({member_name(i), data});
    }
    must(run(zip_make, src).status == 0, "zip failed");
    spit(dir / "BIG.ICE", lzh_of(lzh_entries));
    spit(dir / "LH1.ICE", lh1_archive(kMembers));
    spit(dir / "DAMAGED.ZIP", damage_every_member(slurp(dir / "BIG.ZIP")));
    const std::string fifty = text_of(50u << 20, 7);
    spit(src / "FIFTY.TXT", fifty);
    must(run({"zip", "-q", "-X", (dir / "FIFTY.ZIP").string(), "FIFTY.TXT"}, src).status == 0,
         "zip failed");
    spit(dir / "FIFTY.ICE", lzh_of({{"FIFTY.TXT", fifty}}));
    must(run({"zip", "-q", "-X", (dir / "ONE.ZIP").string(), member_name(1)}, src).status == 0,
         "zip failed");
    spit(dir / "ONE.ICE", lzh_of({lzh_entries[0]}));
    fs::remove(src / "FIFTY.TXT");
    // Real files: compressed ones (zip stores them) and text (it deflates).
    const std::vector<std::string> stored_names =
        real_zip(dir / "REALST.ZIP", src, real_files(kMembers, true));
    const std::vector<std::string> deflated_names =
        real_zip(dir / "REALDF.ZIP", src, real_files(kMembers, false));
    const std::string real_fifty = real_text(50u << 20);
    spit(src / "REALFIFT.TXT", real_fifty);
    must(run({"zip", "-q", "-X", (dir / "REALFIFT.ZIP").string(), "REALFIFT.TXT"}, src).status == 0,
         "zip failed");
    fs::remove(src / "REALFIFT.TXT");
    const std::string stored_pick = stored_names[stored_names.size() / 2];
    const std::string deflated_pick = deflated_names[deflated_names.size() / 2];

    // The commands do their work: every row good, or every row bad, and the
    // extracted member as the host tool makes it.
    const fs::path rows = dir / "rows.txt";
    run({pkunzip, "-T", (dir / "BIG.ZIP").string()}, out, rows.string());
    must(good_rows(slurp(rows), " OK\r\n") == kMembers, "PKUNZIP -T: not every member OK");
    run({pkunzip, "-T", (dir / "DAMAGED.ZIP").string()}, out, rows.string());
    must(good_rows(slurp(rows), " OK\r\n") == 0, "PKUNZIP -T: a damaged member OK");
    must(good_rows(slurp(rows), "Testing: ") == kMembers, "PKUNZIP -T: rows missing");
    run({ice, "T", (dir / "BIG.ICE").string()}, out, rows.string());
    must(good_rows(slurp(rows), " Tested \r\n") == kMembers, "ICE T: not every member tested");
    run({ice, "T", (dir / "LH1.ICE").string()}, out, rows.string());
    must(good_rows(slurp(rows), " Tested \r\n") == kMembers, "ICE T: not every lh1 member tested");
    run({pkunzip, "-X", (dir / "FIFTY.ZIP").string(), "FIFTY.TXT"}, out);
    must(slurp(out / "FIFTY.TXT") == fifty, "PKUNZIP -X: the 50 MB member differs");
    run({ice, "X", (dir / "FIFTY.ICE").string(), "FIFTY.TXT"}, out);
    must(slurp(out / "FIFTY.TXT") == fifty, "ICE X: the 50 MB member differs");
    fs::remove(out / "FIFTY.TXT");
    // A compressed member still goes through lhasa.
    run({ice, "X", (dir / "LH1.ICE").string(), "M0500.TXT"}, out);
    run({"lhasa", "pq", (dir / "LH1.ICE").string(), "m0500.txt"}, out, (out / "HOST.OUT").string());
    must(slurp(out / "M0500.TXT") == slurp(out / "HOST.OUT") && fs::file_size(out / "HOST.OUT") > 0,
         "ICE X: the lh1 member differs from lhasa's");
    fs::remove(out / "M0500.TXT");
    for (const auto& [zip, count] : {std::pair{"REALST.ZIP", stored_names.size()},
                                     std::pair{"REALDF.ZIP", deflated_names.size()}}) {
      run({pkunzip, "-T", (dir / zip).string()}, out, rows.string());
      must(good_rows(slurp(rows), " OK\r\n") == static_cast<int>(count),
           std::string("PKUNZIP -T: not every member of ") + zip + " OK");
    }
    run({pkunzip, "-X", (dir / "REALFIFT.ZIP").string(), "REALFIFT.TXT"}, out);
    must(slurp(out / "REALFIFT.TXT") == real_fifty, "PKUNZIP -X: the real 50 MB member differs");
    fs::remove(out / "REALFIFT.TXT");

    const int reps = o.reps;
    const std::string host_file = (out / "HOST.OUT").string();
    const std::string d = dir.string() + "/";
    std::printf("%d runs each, medians, whole processes:\n", reps);
    compare("PKUNZIP -T  vs unzip -t, 998 members", {pkunzip, "-T", d + "BIG.ZIP"},
            {"unzip", "-t", d + "BIG.ZIP"}, out, reps, 1.5);
    compare("PKUNZIP -T  vs unzip -t, 998 damaged", {pkunzip, "-T", d + "DAMAGED.ZIP"},
            {"unzip", "-t", d + "DAMAGED.ZIP"}, out, reps, 1.5);
    compare("ICE T       vs lhasa t, 998 members, lh0", {ice, "T", d + "BIG.ICE"},
            {"lhasa", "t", d + "BIG.ICE"}, out, reps, 1.5);
    compare("ICE T       vs lhasa t, 998 members, lh1", {ice, "T", d + "LH1.ICE"},
            {"lhasa", "t", d + "LH1.ICE"}, out, reps, 1.5);
    compare("PKUNZIP -X  vs unzip -p, 1 of 998", {pkunzip, "-X", d + "BIG.ZIP", "M0500.TXT"},
            {"unzip", "-p", d + "BIG.ZIP", "M0500.TXT"}, out, reps, 1.5, "/dev/null", host_file);
    compare("ICE X       vs lhasa pq, 1 of 998", {ice, "X", d + "BIG.ICE", "M0500.TXT"},
            {"lhasa", "pq", d + "BIG.ICE", "m0500.txt"}, out, reps, 1.5, "/dev/null", host_file);
    compare("ICE X       vs lhasa pq, 1 of 998, lh1", {ice, "X", d + "LH1.ICE", "M0500.TXT"},
            {"lhasa", "pq", d + "LH1.ICE", "m0500.txt"}, out, reps, 1.5, "/dev/null", host_file);
    const int big_reps = std::max(3, reps / 5);
    compare("PKUNZIP -X  vs unzip -p, 50 MB member", {pkunzip, "-X", d + "FIFTY.ZIP", "FIFTY.TXT"},
            {"unzip", "-p", d + "FIFTY.ZIP", "FIFTY.TXT"}, out, big_reps, 1.5, "/dev/null",
            host_file);
    compare("ICE X       vs lhasa pq, 50 MB member", {ice, "X", d + "FIFTY.ICE", "FIFTY.TXT"},
            {"lhasa", "pq", d + "FIFTY.ICE", "fifty.txt"}, out, big_reps, 1.5, "/dev/null",
            host_file);
    const std::string st_title =
        "PKUNZIP -T  vs unzip -t, real, stored " + std::to_string(stored_names.size());
    const std::string df_title =
        "PKUNZIP -T  vs unzip -t, real, deflated " + std::to_string(deflated_names.size());
    compare(st_title.c_str(), {pkunzip, "-T", d + "REALST.ZIP"}, {"unzip", "-t", d + "REALST.ZIP"},
            out, reps, 0.7);
    compare(df_title.c_str(), {pkunzip, "-T", d + "REALDF.ZIP"}, {"unzip", "-t", d + "REALDF.ZIP"},
            out, reps, 0.7);
    compare("PKUNZIP -X  vs unzip -p, real, 1 stored",
            {pkunzip, "-X", d + "REALST.ZIP", stored_pick},
            {"unzip", "-p", d + "REALST.ZIP", stored_pick}, out, reps, 0.6, "/dev/null", host_file);
    compare("PKUNZIP -X  vs unzip -p, real, 1 deflated",
            {pkunzip, "-X", d + "REALDF.ZIP", deflated_pick},
            {"unzip", "-p", d + "REALDF.ZIP", deflated_pick}, out, reps, 0.6, "/dev/null",
            host_file);
    compare("PKUNZIP -X  vs unzip -p, real, 50 MB member",
            {pkunzip, "-X", d + "REALFIFT.ZIP", "REALFIFT.TXT"},
            {"unzip", "-p", d + "REALFIFT.ZIP", "REALFIFT.TXT"}, out, big_reps, 0.8, "/dev/null",
            host_file);
    compare("PKUNZIP -vn vs unzip -v, 1 member", {pkunzip, "-vn", d + "ONE.ZIP"},
            {"unzip", "-v", d + "ONE.ZIP"}, out, reps * 3, 1.0);
    compare("ICE l       vs lhasa v, 1 member", {ice, "l", d + "ONE.ICE"},
            {"lhasa", "v", d + "ONE.ICE"}, out, reps * 3, 1.0);

    // Peak memory of a listing of 65,535 members, each format, and of a test
    // and an extraction of one of them.
    std::vector<archivers::testing::Entry> many;
    for (int i = 1; i <= 65535; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%05d.TXT", i);
      many.push_back({name, "x"});
    }
    spit(dir / "MANY.ZIP", archivers::testing::make_zip(many));
    spit(dir / "MANY.PAK", archivers::testing::make_arc(many));
    spit(dir / "MANY.ICE", lzh_of(many));
    std::printf("peak resident memory, 65,535 members (goal 8 MiB):\n");
    struct Listing {
      const char* what;
      std::vector<std::string> argv;
      bool ours;
    } listings[] = {
        {"PKUNZIP -vn", {pkunzip, "-vn", d + "MANY.ZIP"}, true},
        {"PKUNZIP -v", {pkunzip, "-v", d + "MANY.ZIP"}, true},
        {"pak v", {pak, "v", d + "MANY.PAK"}, true},
        {"ICE l", {ice, "l", d + "MANY.ICE"}, true},
        {"PKUNZIP -T", {pkunzip, "-T", d + "MANY.ZIP"}, true},
        {"PKUNZIP -X, the last", {pkunzip, "-X", d + "MANY.ZIP", "F65535.TXT"}, true},
        {"unzip -v (host)", {"unzip", "-v", d + "MANY.ZIP"}, false},
        {"lhasa v (host)", {"lhasa", "v", d + "MANY.ICE"}, false},
    };
    for (const Listing& l : listings) {
      const long kib = peak_rss(l.argv, out, out / "LIST.OUT");
      const std::string text = slurp(out / "LIST.OUT");
      const bool ok = !l.ours || (kib <= 8 * 1024 && text.find("F65535.TXT") != std::string::npos);
      if (!ok) ++g_missed;
      std::printf("  %-20s %7.2f MiB  %zu bytes of output%s\n", l.what, kib / 1024.0, text.size(),
                  ok ? "" : "  MISSED");
    }
    return g_missed == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "archiver_bench: %s\n", e.what());
    return 2;
  }
}
