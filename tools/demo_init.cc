#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/dos/clock.h"
#include "platform/dos/dos.h"
#include "platform/dos/runner.h"
#include "shared/bbs_writer.h"
#include "shared/day_count.h"
#include "shared/host_records.h"
#include "tools/demo_bbs.h"

// Making the demo's files: the archives, the host files and ARKS.EXE.
namespace bbs {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStagingDir = "C:\\DEMOSRC";
constexpr const char* kArchiverOutput = "C:\\DEMOSRC\\ARCHIVER.OUT";

std::string read_host_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool is_program(const fs::path& path) {
  return fs::is_regular_file(path) && ::access(path.c_str(), X_OK) == 0;
}

// The DOS directory of a member's folder part ("DOCS/MANUAL.TXT" -> "DOCS").
std::string folder_of(const std::string& member) {
  std::size_t slash = member.find_last_of('/');
  return slash == std::string::npos ? std::string() : member.substr(0, slash);
}

// Writes the members into a fresh staging directory and makes that current.
void stage_members(dos::Dos& dos, const DemoArchive& archive) {
  const std::string stage = std::string(kStagingDir) + "\\" + archive.name;
  fs::remove_all(dos.resolve(stage));
  make_directories(dos, stage);
  for (const DemoMember& m : archive.members) {
    const std::string folder = folder_of(m.name);
    if (!folder.empty()) make_directories(dos, stage + "\\" + folder);
    dos.write_file(stage + "\\" + m.name, join_crlf(m.lines));
  }
  dos.change_directory(stage);
}

// Runs an archiver with its chatter in a scratch file, which a failure quotes.
void run_checked(dos::Dos& dos, dos::ProgramRunner& runner, dos::Command command,
                 const std::string& what) {
  command.output_file = kArchiverOutput;
  const int status = runner.run(command);
  if (status == -1) throw std::runtime_error(what + ": cannot start " + command.program);
  if (status != 0) {
    std::string said;
    try {
      said = dos.read_file(kArchiverOutput);
    } catch (const dos::DosError&) {
    }
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    throw std::runtime_error(what + ": " + command.text() + " ended with status " +
                             std::to_string(status) + (said.empty() ? "" : ": " + said));
  }
}

void make_archive(dos::Dos& dos, dos::ProgramRunner& runner, const DemoArchive& archive,
                  const std::string& archive_dos_path, const DemoOptions& options) {
  stage_members(dos, archive);
  const std::string what = "making " + archive_dos_path;
  if (archive.source == DemoArchive::Source::kZip) {
    // Info-ZIP zip is a host program: it gets the archive's host path. -D
    // leaves folder entries out, -X the host's extra attributes.
    dos::Command zip{"zip", {"-q", "-X", "-D", dos.resolve(archive_dos_path)}, ""};
    for (const DemoMember& m : archive.members) zip.args.push_back(m.name);
    run_checked(dos, runner, zip, what + " (Info-ZIP zip is needed)");
  } else {
    // The PAK stand-in takes DOS paths; it adds one file per run.
    const std::string pak = dos.drives().to_dos((fs::path(options.bin_dir) / "pak").string());
    for (const DemoMember& m : archive.members) {
      run_checked(dos, runner, dos::Command{pak, {"u", archive_dos_path, m.name}, ""}, what);
    }
  }
}

void link_arks(dos::Dos& dos, const Bbs& bbs, const DemoOptions& options) {
  const fs::path link = dos.resolve(bbs.bbs_dir + "\\ARKS.EXE");
  std::error_code ignored;
  fs::remove(link, ignored);
  fs::create_symlink(fs::absolute(fs::path(options.bin_dir) / "arks"), link);
}

}  // namespace

DemoResult init_demo(dos::Dos& dos, dos::ProgramRunner& runner, dos::Clock& clock,
                     const DemoOptions& options) {
  const auto today = shared::parse_date(clock.date_text());
  if (!today) throw std::runtime_error("the clock's date is not mm-dd-yyyy: " + clock.date_text());
  const bool with_pak = !options.bin_dir.empty() && is_program(fs::path(options.bin_dir) / "pak");
  DemoPlan plan =
      demo_plan(static_cast<std::int32_t>(shared::date_to_day(*today)), clock.seconds(), with_pak);
  Bbs& bbs = plan.bbs;

  // The directories and host files first, so the archives have their areas.
  write_bbs(dos, bbs);
  for (const DemoArchive& archive : plan.archives) {
    door::FilespecRecord& record = bbs.files[archive.record];
    const std::string area_path = bbs.areas[static_cast<std::size_t>(record.area - 'A')].path;
    const std::string target = area_path + archive.name;
    if (archive.source == DemoArchive::Source::kCopy) {
      dos.write_file(target, read_host_file(fs::path(options.data_dir) / archive.copy_of));
    } else {
      if (dos.exists(target)) dos.remove_file(target);
      make_archive(dos, runner, archive, target, options);
    }
    record.size = static_cast<std::int32_t>(dos.file_length(target).value_or(0));
  }
  dos.change_directory(bbs.bbs_dir);
  fs::remove_all(dos.resolve(kStagingDir));

  // FILESPEC.DAT again, now with the archives' sizes.
  dos.write_file(bbs.filespec_dir + door::filespec::kFileName, encode_filespec(bbs.files));
  link_arks(dos, bbs, options);
  return {bbs, with_pak};
}

}  // namespace bbs
