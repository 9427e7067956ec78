#pragma once
// One call on one node, the steps every command of the host that starts the
// door takes in the same order: drive C at the board's directory, the
// node's BBS made ready for the caller, the door started through
// VIEWCOMP.BAT and run to its end, and the caller taken back. `serve`,
// `call` and the drop-file adapters differ only in what they give each
// step: the four hooks of a NodeCall.

#include <functional>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/result.h"
#include "shared/bbs_model.h"
#include "tools/host_node.h"

namespace bbs {

// Where a call runs: the drives of this environment with drive C at the
// board's directory.
struct NodeSite {
  explicit NodeSite(const std::string& dir);  // `dir` made absolute where it exists
  std::string dir;                            // the host directory of drive C
  dos::DriveMap drives;
  dos::Dos dos;
};

struct NodeCall {
  // The node's BBS, ready for the door (read, checked, its folder and its
  // caller's files written), or why the call cannot go on.
  std::function<dos::Result<Bbs>(NodeSite&)> prepare;
  // The door's start for this call: its archive, its line, its console
  // (drive C, the programs, the BBS directory and the COM port are filled
  // in already). None: nothing more to give.
  std::function<dos::Outcome(NodeSite&, const Bbs& node, DoorStart&)> start;
  // Runs the door to its end and gives its wait status. None: started with
  // start_door and waited for (the terminal taken back from a door with a
  // group of its own).
  std::function<dos::Result<int>(const DoorStart&)> run;
  // The caller taken back once the door has ended, with its wait status.
  std::function<void(NodeSite&, const Bbs& node, int status)> after;
};

// Runs the call's steps on `site` and gives the door's wait status, or the
// reason of the step that stopped the call (nothing of the later steps was
// done then).
dos::Result<int> run_node_call(NodeSite& site, const NodeCall& call);

// Starts the door and waits for it: its wait status, or why it could not be
// started.
dos::Result<int> run_door(const DoorStart& start);

}  // namespace bbs
