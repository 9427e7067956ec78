// Menu R's reading of a member: a file of N MiB read and masked the way R
// shows it (door::MemberLines in pieces of at most 64 KiB, then
// mask_unreadable), against plain 64 KiB reads of the same file, in the
// same run; once as 80-character lines and once as a single line without a
// line end. It prints the time of each, the ratio, and the peak resident
// size before and after: memory is flat when they are (nearly) equal, what
// ever the member's size or line length.
//
//   build/bin/read_member_bench [--mib 1024] [--keep]

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/bench_temp_dir.h"
#include "door/members/member_lines.h"
#include "platform/dos/dos.h"

namespace {

long peak_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes `mib` MiB: 78 characters and CR LF a line, or one line of them.
void make_member(const std::string& path, std::size_t mib, bool lines) {
  std::string block;
  while (block.size() < (1u << 20))
    block += lines ? std::string(78, 'x') + "\r\n" : std::string(80, 'x');
  block.resize(1u << 20);
  std::ofstream out(path, std::ios::binary);
  for (std::size_t i = 0; i < mib; ++i)
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

// R's way: the pieces of each line, masked; returns the bytes shown.
std::size_t read_as_r(dos::Dos& dos, const std::string& dos_path, std::size_t& lines) {
  door::MemberLines member(dos.open_for_reading(dos_path));
  std::string masked;
  std::size_t shown = 0;
  while (!member.at_end()) {
    for (;;) {
      std::string_view piece;
      const bool ends = member.next_piece(piece);
      door::mask_unreadable(piece, masked);
      shown += masked.size();
      if (ends) break;
    }
    ++lines;
  }
  return shown;
}

std::size_t plain_reads(const std::string& host_path) {
  const int fd = ::open(host_path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  static char buffer[64 * 1024];
  std::size_t total = 0;
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    total += static_cast<std::size_t>(n);
  ::close(fd);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t mib = 1024;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mib") == 0 && i + 1 < argc) mib = std::stoul(argv[++i]);
    if (std::strcmp(argv[i], "--keep") == 0) keep = true;
  }
  bench::TempDir dir(keep);
  dos::DriveMap drives;
  drives.set('C', dir.path.string());
  dos::Dos dos(drives);
  int status = 0;
  for (bool lines : {true, false}) {
    const std::string host = (dir.path / "QX!-RRR").string();
    make_member(host, mib, lines);
    plain_reads(host);  // both start from the page cache
    const long before = peak_kib();
    auto start = std::chrono::steady_clock::now();
    std::size_t count = 0;
    const std::size_t shown = read_as_r(dos, "C:\\QX!-RRR", count);
    const double r_time = seconds_since(start);
    const long after = peak_kib();
    start = std::chrono::steady_clock::now();
    const std::size_t read = plain_reads(host);
    const double plain_time = seconds_since(start);
    std::printf(
        "%zu MiB as %s: %zu lines, R's reading %.3f s (%.0f MiB/s), plain reads %.3f s, "
        "ratio %.2f; peak resident %ld KiB before, %ld KiB after\n",
        mib, lines ? "80-character lines" : "one line", count, r_time, mib / r_time, plain_time,
        r_time / plain_time, before, after);
    if (shown + (lines ? 2 * count : 0) != read || after - before > 1024) status = 1;
    std::filesystem::remove(host);
  }
  return status;
}
