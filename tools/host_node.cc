#include "tools/host_node.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

#include "door/call/call_record.h"
#include "platform/dos/ascii.h"
#include "platform/dos/dos.h"
#include "platform/dos/host_path.h"
#include "platform/dos/spawn.h"
#include "shared/arkscope_cfg.h"
#include "shared/bbs_writer.h"
#include "shared/callinfo.h"
#include "shared/configwc.h"
#include "shared/configwc_layout.h"
#include "shared/day_count.h"
#include "shared/host_records.h"
#include "shared/nodeinfo.h"
#include "shared/viewcomp_bat.h"

namespace bbs {
namespace {

std::string in_dir(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.empty() && path.back() != '\\') path += '\\';
  path += name;
  return path;
}

// The start of a host file, as far as the door's readers look.
dos::Result<std::string> read_file(dos::Dos& dos, const std::string& path, std::size_t max_bytes) {
  try {
    return dos.read_file(path, max_bytes);
  } catch (const dos::DosError& e) {
    return dos::Failure{path + ": " + e.what()};
  }
}

}  // namespace

bool is_archive_name(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string ext = dos::ascii_upper(name.substr(name.size() - 4));
  return ext == ".ZIP" || ext == ".ARC" || ext == ".PAK" || ext == ".ICE";
}

dos::Result<Bbs> read_board(dos::Dos& dos, std::string_view bbs_dir) {
  const auto bytes =
      read_file(dos, in_dir(bbs_dir, shared::configwc::kFileName), shared::configwc::kRecordSize);
  if (!bytes) return dos::Failure{bytes.reason()};
  auto cw = door::decode_configwc(*bytes);
  if (!cw.ok()) return dos::Failure{cw.error};

  Bbs out;
  out.sysop_first_name = cw.value.sysop_first_name;
  out.sysop_last_name = cw.value.sysop_last_name;
  out.bbs_name = cw.value.bbs_name;
  out.bbs_dir = std::string(bbs_dir);
  out.area_files_dir = cw.value.area_files_dir;
  out.filespec_dir = cw.value.filespec_dir;
  out.nodeinfo_dir = cw.value.nodeinfo_dir;
  out.node_number = cw.value.node_number;
  out.com_port = cw.value.com_port;
  for (int i = 0; i < cw.value.area_count; ++i)
    out.areas.push_back({cw.value.area_names[i], cw.value.area_paths[i], {}});
  for (int i = 0; i < cw.value.level_count; ++i)
    out.levels.push_back(
        {cw.value.level_numbers[i], cw.value.level_file_limits[i], cw.value.level_area_sets[i]});

  auto cfg = shared::load_arkscope_cfg(dos, in_dir(bbs_dir, shared::kArkscopeCfgName));
  if (!cfg.ok()) return dos::Failure{cfg.error};
  out.bbs_phone = cfg.value.bbs_phone;
  out.work_path = cfg.value.work_path;
  out.myfile_path = cfg.value.myfile_path;
  out.myfile_area = cfg.value.myfile_area;
  return out;
}

dos::Result<Bbs> read_back(dos::Dos& dos, std::string_view bbs_dir) {
  dos::Result<Bbs> board = read_board(dos, bbs_dir);
  if (!board) return board;
  Bbs& out = *board;
  const std::string nodeinfo_path = out.nodeinfo_dir + door::nodeinfo::kFileName;
  const auto nodeinfo =
      read_file(dos, nodeinfo_path,
                door::nodeinfo::record_of_node(out.node_number) * door::nodeinfo::kRecordSize);
  if (!nodeinfo) return dos::Failure{nodeinfo.reason()};
  auto node = door::decode_nodeinfo(*nodeinfo, out.node_number, nodeinfo_path);
  if (!node.ok()) return dos::Failure{node.error};
  out.caller.name = node.value.caller_name;
  out.caller.security_level = node.value.security_level;
  out.caller.logoff_day = node.value.logoff_day;
  out.caller.logoff_time = node.value.logoff_time;
  out.caller.local_screen = node.value.local_screen;

  const auto callinfo =
      read_file(dos, in_dir(bbs_dir, door::callinfo::kFileName), door::callinfo::kMaxBytes);
  if (!callinfo) return dos::Failure{callinfo.reason()};
  auto call = door::decode_callinfo(*callinfo);
  if (!call.ok()) return dos::Failure{call.error};
  out.caller.local_call = call.value.local_mode();
  out.caller.colour = call.value.colour_on();
  out.caller.expert = call.value.expert_on();
  out.caller.password = call.value.password;
  // A damaged line 13 may hold any number; keep it inside an int.
  out.caller.files_used = static_cast<int>(std::clamp(call.value.files_used, -32768.0, 32767.0));
  out.caller.connection = call.value.connection;
  return board;
}

void give_minutes(Caller& caller, int minutes) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const shared::CalendarDate today{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  std::int64_t day = shared::date_to_day(today);
  std::int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + minutes * 60;
  // Past midnight (or, for a negative count, before it) the day moves too.
  const std::int64_t days = seconds >= 0 ? seconds / 86400 : -((86399 - seconds) / 86400);
  day += days;
  seconds -= days * 86400;
  caller.logoff_day = static_cast<std::int32_t>(day);
  caller.logoff_time = static_cast<std::int32_t>(seconds);
}

std::string find_archive(const dos::Dos& dos, const Bbs& bbs, std::string_view arg) {
  if (arg.find(':') != std::string_view::npos || arg.find('\\') != std::string_view::npos)
    return std::string(arg);
  for (const Area& area : bbs.areas) {
    std::vector<dos::Dos::FolderFile> files;
    try {
      files = dos.list_files(in_dir(area.path, "*.*"));
    } catch (const dos::DosError&) {
      continue;
    }
    // A file named by its host name or its DOS name; found by its DOS name,
    // as the door and V know it.
    for (const dos::Dos::FolderFile& f : files) {
      if (arg.empty() ? is_archive_name(f.host_name)
                      : dos::same_ignoring_case(f.host_name, arg) ||
                            dos::same_ignoring_case(f.dos_name, arg))
        return in_dir(area.path, f.dos_name);
    }
  }
  return {};
}

dos::Result<std::string> archive_from_host_path(const dos::DriveMap& drives,
                                                const std::string& host_path) {
  std::string real = dos::host_real_path(host_path);
  if (!real.starts_with("/")) real = dos::host_working_directory() + "/" + real;
  // The drive the board set-up would give the folder (bbshost board): the
  // one whose host directory holds it, an unmapped letter being the host's
  // root; a path none holds (every letter mapped elsewhere) the door
  // cannot open.
  const char letter = drives.drive_of(real);
  auto holds = [&](const std::string& root) {
    return root == "/" || real == root || real.starts_with(root + "/");
  };
  const std::string root = drives.host_root(letter);
  if (!holds(root) && !holds(dos::host_real_path(root)))
    return dos::Failure{host_path +
                        " is on none of the door's drives (drive C is the board set-up " +
                        drives.host_root('C') + "; DOS_DRIVE_<letter> maps the others)"};
  return drives.to_dos(real);
}

Bbs make_node(dos::Dos& dos, const Bbs& shared_bbs, int node, bool caller_files) {
  Bbs n = shared_bbs;
  const std::string number = std::to_string(node);
  n.node_number = node;
  n.bbs_dir = "C:\\NODE" + number;
  n.nodeinfo_dir = n.bbs_dir + "\\";
  n.work_path = "C:\\WORK" + number;
  if (n.myfile_path != shared::kPersonalOff) {
    std::string dir = n.myfile_path;
    const std::size_t slash = dir.rfind('\\');
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash);
    n.myfile_path = shared::myfile_base(dir, node);
  }
  make_directories(dos, n.bbs_dir);
  make_directories(dos, n.work_path);
  dos.write_file(in_dir(n.bbs_dir, shared::configwc::kFileName), encode_configwc(n));
  if (caller_files || !dos.exists(n.nodeinfo_dir + door::nodeinfo::kFileName) ||
      !dos.exists(in_dir(n.bbs_dir, door::callinfo::kFileName)))
    write_caller_files(dos, n);
  dos.write_file(in_dir(n.bbs_dir, shared::kArkscopeCfgName),
                 shared::encode_arkscope_cfg(arkscope_config(n)));
  dos.write_file(shared::viewcomp_bat_path(n.bbs_dir), shared::encode_viewcomp_bat(n.bbs_dir));
  // A door killed before its clean-up leaves its caller's notice behind;
  // the next caller of the node must not be shown it.
  try {
    dos.write_file(node_notice_path(n), "");
  } catch (const dos::DosError&) {
    // One that cannot be written holds no notice; the door reports it.
  }
  return n;
}

std::string node_notice_path(const Bbs& node) { return in_dir(node.bbs_dir, door::kNoticeName); }

std::string own_bin_dir() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

namespace {

// The door's environment: this one with DOS_DRIVE_C and PATH (bin_dir
// first) set, DOS_COM<com_port> naming descriptor 3 when there is a line,
// DOS_CONSOLE=none unless the door may take this terminal (or names
// start.console_path), and every other
// DOS_COM<n> and DOS_CONSOLE of this environment left out.
std::vector<std::string> door_environment(const DoorStart& start) {
  const char* path = std::getenv("PATH");
  std::vector<std::string> settings = {
      "DOS_DRIVE_C=" + start.drive_c,
      "PATH=" + start.bin_dir + (path && *path ? ":" + std::string(path) : ""),
  };
  if (start.line_fd >= 0) {
    const std::string com = "DOS_COM" + std::to_string(start.com_port);
    settings.push_back(com + "=" + (start.telnet ? "telnet:3" : "fd:3"));
    settings.push_back(com + "_CHARSET=" + (start.utf8 ? "utf8" : "cp437"));
    if (start.window_cols > 0 && start.window_rows > 0)
      settings.push_back(com + "_WINDOW=" + std::to_string(start.window_cols) + "x" +
                         std::to_string(start.window_rows));
  }
  if (!start.console)
    settings.push_back("DOS_CONSOLE=" + (start.console_path.empty() ? "none" : start.console_path));
  return dos::environment_with(settings, {"DOS_COM", "DOS_CONSOLE="});
}

// The forked child's way to the door: its signals, its process group, the
// BBS directory, the line as descriptor 3, standard input, no other
// descriptor, then the program. Never returns.
[[noreturn]] void become_door(const DoorStart& start, const std::string& cwd,
                              const std::string& program, char* const argv[], char* const envp[]) {
  // The batch shell in between must outlive the door: only the door acts
  // on a hang-up or a SIGTERM (it installs its own handlers), so that the
  // host gets the shell back after the door's clean-up, not before.
  signal(SIGHUP, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  if (start.own_group) {
    // Become the terminal's foreground before the door touches it, so it
    // is never stopped for doing so from the background.
    signal(SIGTTOU, SIG_IGN);
    setpgid(0, 0);
    tcsetpgrp(0, getpid());
    signal(SIGTTOU, SIG_DFL);
  }
  if (chdir(cwd.c_str()) != 0) _exit(127);
  if (start.line_fd >= 0) {
    if (start.line_fd != 3) {
      if (dup2(start.line_fd, 3) < 0) _exit(127);
    } else {
      fcntl(3, F_SETFD, 0);
    }
  }
  if (!start.console) {
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      dup2(null_fd, 0);
      if (null_fd > 3) close(null_fd);
    }
  }
  for (int fd = start.line_fd >= 0 ? 4 : 3; fd < 1024; ++fd) close(fd);
  execve(program.c_str(), argv, envp);
  _exit(127);
}

}  // namespace

dos::Result<pid_t> start_door(const DoorStart& start) {
  dos::DriveMap drives = dos::DriveMap::from_environment();
  drives.set('C', start.drive_c);
  dos::Dos dos(drives);
  const std::string cwd = dos.resolve(start.bbs_dir);
  const std::string program = start.bin_dir + "/dos";
  if (access(program.c_str(), X_OK) != 0)
    return dos::Failure{program + ": " + std::strerror(errno) +
                        " (the dos program belongs beside bbshost)"};
  std::vector<std::string> env = door_environment(start);
  std::vector<std::string> args = {"dos", "/C", shared::kViewcompBatName, start.archive};
  // Made before the fork: the child only calls what is safe there.
  const std::vector<char*> argv = dos::c_pointers(args);
  const std::vector<char*> envp = dos::c_pointers(env);

  const pid_t pid = fork();
  if (pid < 0) return dos::Failure{std::string("fork: ") + std::strerror(errno)};
  if (pid == 0) become_door(start, cwd, program, argv.data(), envp.data());
  if (start.own_group) setpgid(pid, pid);  // also here: no race with the child
  return pid;
}

dos::Outcome remote_port_usable(const Bbs& bbs) {
  if (bbs.com_port >= 1 && bbs.com_port <= 4) return {};
  return dos::Failure{"CONFIGWC.BBS gives node " + std::to_string(bbs.node_number) + " COM port " +
                      std::to_string(bbs.com_port) +
                      (bbs.com_port == 0 ? " (a local node)" : " (there are COM1 to COM4)") +
                      ", so the door would not read a caller's line"};
}

void take_terminal_back(int fd) {
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &old);
  tcsetpgrp(fd, getpgrp());
  sigaction(SIGTTOU, &old, nullptr);
}

std::vector<std::string> last_lines(const std::string& host_path, std::size_t count) {
  std::vector<std::string> lines;
  // Only a regular file's end is read: a log of any size, or one that is a
  // device or a pipe, never holds the host up.
  struct stat st {};
  if (::stat(host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return lines;
  std::ifstream in(host_path, std::ios::binary);
  constexpr std::streamoff kTail = 64 * 1024;
  if (st.st_size > kTail) {
    in.seekg(st.st_size - kTail);
    std::string partial;
    std::getline(in, partial);  // the cut line before the first whole one
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (lines.size() > count) lines.erase(lines.begin());
  }
  return lines;
}

}  // namespace bbs
