#include "tools/archive_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/archivers/arc_reader.h"
#include "platform/archivers/lzh_reader.h"
#include "platform/archivers/mapped_file.h"
#include "platform/archivers/member_names.h"
#include "platform/archivers/zip_reader.h"
#include "platform/dos/ascii.h"
#include "platform/dos/spawn.h"

namespace bbs {

namespace {

namespace fs = std::filesystem;
using archivers::Format;

constexpr const char* kFileIdName = "FILE_ID.DIZ";

struct Family {
  const char* extension;
  Format format;
  const char* described;  // "a ZIP archive"
  const char* stand_in;   // the personality that extracts
  const char* extract;    // its switch
};

constexpr Family kFamilies[] = {
    {".ZIP", Format::kZip, "a ZIP archive", "pkunzip", "-x"},
    {".ARC", Format::kArc, "an ARC archive", "pak", "e"},
    {".PAK", Format::kArc, "a PAK archive", "pak", "e"},
    {".ICE", Format::kLzh, "an ICE (LZH) archive", "ice", "x"},
};

// The extension alone decides, in either case; the result points into the static table, so it
// stays valid, and is null for other extensions.
const Family* family_of(const std::string& host_path) {
  const std::string upper = dos::ascii_upper(host_path);
  for (const Family& f : kFamilies)
    if (upper.ends_with(f.extension)) return &f;
  return nullptr;
}

// A ZIP ends in its end-of-directory record (PK 5 6), after a comment of
// at most 65,535 bytes; a ZIP cut short has lost it.
bool has_zip_end(archivers::Bytes b) {
  constexpr std::uint64_t kEndSize = 22;
  // Sizes are unsigned: without this return the subtractions below would wrap round on a tiny
  // file.
  if (b.size < kEndSize) return false;
  // For a file of 70,000 bytes the lowest start is 70,000 - 22 - 65,535 = 4,443; one of 65,557
  // bytes or fewer is searched from 0.
  const std::uint64_t lowest = b.size > kEndSize + 0xffff ? b.size - kEndSize - 0xffff : 0;
  // The test decrements before the body runs, so a 100-byte file is tried at 78 down to 0, lowest
  // included, without the unsigned counter wrapping inside the body.
  for (std::uint64_t pos = b.size - kEndSize + 1; pos-- > lowest;) {
    if (std::memcmp(b.at(pos), "PK\x05\x06", 4) == 0) return true;
  }
  return false;
}

archivers::WalkEnd walk(Format format, archivers::Bytes bytes, const archivers::OnMember& visit) {
  switch (format) {
    case Format::kZip:
      return archivers::walk_zip(bytes, visit, {}, false);
    case Format::kArc:
      return archivers::walk_arc(bytes, visit);
    case Format::kLzh:
      return archivers::walk_lzh(bytes, visit);
  }
  return {};
}

}  // namespace

ArchiveProbe probe_archive(const std::string& host_path) {
  ArchiveProbe probe;
  // An unknown extension gives a default probe with no trouble set.
  const Family* family = family_of(host_path);
  if (family == nullptr) return probe;
  archivers::MappedFile file;
  if (!file.open(host_path, true)) {
    probe.trouble = std::string("it cannot be read (") + std::strerror(errno) + ")";
    return probe;
  }
  const archivers::Bytes bytes = file.bytes();
  if (family->format == Format::kZip && !has_zip_end(bytes)) {
    probe.trouble = std::string("it is not ") + family->described +
                    " or it is cut short (no ZIP directory at its end)";
    return probe;
  }
  bool truncated = false;
  const auto visit = [&](const archivers::Member& m, std::string_view) {
    // Stands before the early return so that members after the FILE_ID.DIZ, and directories, still
    // count.
    truncated = truncated || m.truncated;
    if (probe.has_file_id || m.is_dir ||
        !dos::same_ignoring_case(archivers::base_name(m.stored_name), kFileIdName))
      return;
    // An encrypted match leaves the flag false, so a later unencrypted one can still take its
    // place; once the flag is true, further matches are ignored.
    probe.has_file_id = !m.encrypted;
    probe.file_id_length = m.length;
  };
  const archivers::WalkEnd end = walk(family->format, bytes, visit);
  if (!end.readable) {
    probe.trouble = std::string("it is not ") + family->described + " (its headers cannot be read)";
  } else if (end.damaged_tail || truncated) {
    probe.trouble =
        "it is damaged or cut short (its headers end in a broken one, or its data "
        "run past the end of the file)";
  }
  // A member may have been found before the walk met the damage, so the flag is withdrawn here.
  if (!probe.trouble.empty()) probe.has_file_id = false;
  return probe;
}

namespace {

// A folder of its own for one extraction, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bbshost-diz-XXXXXX";
    // mkdtemp fills in the X's in place, hence the writable string; an empty path_ marks failure.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// At most `limit` bytes of the regular file (never a link) at `path`.
std::optional<std::string> read_start(const std::string& path, std::uint64_t limit) {
  // O_NONBLOCK keeps the open from hanging if the name turns out to be a FIFO.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> out;
  // Checks the opened descriptor, not the path, so the file tested is the file read.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // From here an empty file gives an empty string, distinct from nullopt.
    out.emplace();
    char buf[4096];
    while (out->size() < limit) {
      // With a limit of 5,000 the requests are for at most 4,096 and then 904 bytes.
      const ssize_t n = ::read(fd, buf, std::min<std::uint64_t>(sizeof buf, limit - out->size()));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      out->append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return out;
}

}  // namespace

std::optional<std::string> extract_file_id(const std::string& bin_dir, const std::string& host_path,
                                           std::string& trouble,
                                           std::chrono::milliseconds patience) {
  const Family* family = family_of(host_path);
  if (family == nullptr) return std::nullopt;
  const std::string program = bin_dir + "/" + family->stand_in;
  if (::access(program.c_str(), X_OK) != 0) {
    trouble = std::string("no archiver stand-in ") + family->stand_in + " in " + bin_dir;
    return std::nullopt;
  }
  // Lives until the function returns, so the text must be read before then; each later return
  // removes the folder.
  ScratchFolder folder;
  if (folder.path().empty()) {
    trouble = std::string("no folder to extract into (") + std::strerror(errno) + ")";
    return std::nullopt;
  }
  dos::SpawnRequest request;
  request.argv = {program, family->extract, host_path, kFileIdName};
  request.dir = folder.path();
  request.in = request.out = request.err = dos::Redirect::to_file("/dev/null");
  request.default_signals = true;
  request.close_others = true;
  const pid_t pid = dos::spawn(request);
  if (pid < 0) {
    trouble = "the stand-in " + program + " could not be started";
    return std::nullopt;
  }
  // A steady clock, so setting the system time neither shortens nor extends the wait.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  const int status = dos::wait_for_unless(pid, -1, 200, [&] {
    if (std::chrono::steady_clock::now() < deadline) return false;
    dos::hang_up_descendants(pid, 500);  // the tool it runs, if any, goes too
    return true;
  });
  if (status == dos::kStoppedStatus) {
    trouble = "its extraction took over " + std::to_string(patience.count()) + " ms: stopped";
    return std::nullopt;
  }
  std::optional<std::string> text = read_start(folder.path() + "/" + kFileIdName, kMaxFileIdBytes);
  if (!text || dos::exit_code(status) != 0) {
    trouble = "it could not be extracted";
    return std::nullopt;
  }
  return text;
}

}  // namespace bbs
