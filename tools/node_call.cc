/*
 * Takes one door call from the node's preparation to the caller's return, with hooks around a
 * started process. The first step that fails hands back its reason and ends the chain.
 */
#include "tools/node_call.h"

#include <sys/wait.h>

#include <cerrno>

#include "platform/dos/host_path.h"

namespace bbs {
namespace {

dos::DriveMap site_drives(const std::string& dir) {
  dos::DriveMap drives = dos::DriveMap::from_environment();
  drives.set('C', dir);
  return drives;
}

}  // namespace

// Members are initialised in declaration order, and `this->dir` picks the resolved path over the
// parameter of the same name.
NodeSite::NodeSite(const std::string& dir)
    : dir(dos::host_real_path(dir)), drives(site_drives(this->dir)), dos(drives) {}

dos::Result<int> run_door(const DoorStart& start) {
  const dos::Result<pid_t> pid = start_door(start);
  if (!pid) return dos::Failure{pid.reason()};
  int status = 0;
  // A handled signal can interrupt the wait; going round again keeps the door from being left
  // unreaped.
  while (waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (start.own_group) take_terminal_back(0);
  return status;
}

dos::Result<int> run_node_call(NodeSite& site, const NodeCall& call) {
  dos::Result<Bbs> node = call.prepare(site);
  if (!node) return dos::Failure{node.reason()};
  DoorStart start;
  start.drive_c = site.dir;
  start.bin_dir = own_bin_dir();
  start.bbs_dir = node->bbs_dir;
  start.com_port = node->com_port;
  if (call.start) {
    // Runs after the defaults are filled in, so the hook can also replace them.
    if (const dos::Outcome given = call.start(site, *node, start); !given)
      return dos::Failure{given.reason()};
  }
  const dos::Result<int> status = call.run ? call.run(start) : run_door(start);
  if (!status) return status;
  if (call.after) call.after(site, *node, *status);
  return status;
}

}  // namespace bbs
