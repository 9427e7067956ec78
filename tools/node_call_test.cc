/*
 * Drives run_node_call with hooks that write their names into a shared list, so a test sees both
 * the order of the steps and where a failed call stopped. The tests swap single hooks for failing
 * ones; the last takes the run hook away and so goes through run_door.
 */
#include "tools/node_call.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/temp_dir_for_test.h"

namespace bbs {
namespace {

// A call whose steps note themselves; the door's run is the test's own.
struct NotedCall {
  // One entry for each hook that ran; a missing name proves the step was skipped.
  std::vector<std::string> steps;
  // A copy, because the DoorStart handed to the run hook is a local of run_node_call.
  DoorStart started;
  NodeCall call;

  // The hooks capture `this`, so a NotedCall has to stay where it was built: a copy's hooks would
  // still write to the first object.
  NotedCall() {
    call.prepare = [this](NodeSite&) -> dos::Result<Bbs> {
      steps.push_back("prepare");
      Bbs node;
      node.bbs_dir = "C:\\NODE2";
      node.com_port = 3;
      return node;
    };
    call.start = [this](NodeSite&, const Bbs&, DoorStart& start) {
      steps.push_back("start");
      start.archive = "C:\\FILES\\DEMO.ZIP";
      return dos::Outcome{};
    };
    call.run = [this](const DoorStart& start) -> dos::Result<int> {
      steps.push_back("run");
      started = start;
      // The wait status of a door that exited with code 7; the after hook shifts it back down and
      // notes "7".
      return 7 << 8;
    };
    call.after = [this](NodeSite&, const Bbs& node, int status) {
      steps.push_back("after " + node.bbs_dir + " " + std::to_string(status >> 8));
    };
  }
};

TEST(NodeCall, TheStepsRunInOrderOnTheNodesDoorStart) {
  dos::testing::TempDir tmp;
  NodeSite site(tmp.path());
  NotedCall noted;
  const dos::Result<int> status = run_node_call(site, noted.call);
  ASSERT_TRUE(status) << status.reason();
  EXPECT_EQ(*status, 7 << 8);
  EXPECT_EQ(noted.steps,
            (std::vector<std::string>{"prepare", "start", "run", "after C:\\NODE2 7"}));
  // Compared with site.dir and not tmp.path(), since NodeSite may have resolved the path to
  // another spelling.
  EXPECT_EQ(noted.started.drive_c, site.dir);
  EXPECT_EQ(noted.started.bbs_dir, "C:\\NODE2");
  EXPECT_EQ(noted.started.com_port, 3);
  EXPECT_EQ(noted.started.archive, "C:\\FILES\\DEMO.ZIP");
  EXPECT_EQ(site.drives.host_root('C'), site.dir);
}

TEST(NodeCall, AStepThatFailsEndsTheCallWithItsReason) {
  dos::testing::TempDir tmp;
  NodeSite site(tmp.path());
  {
    NotedCall noted;
    noted.call.prepare = [&](NodeSite&) -> dos::Result<Bbs> {
      noted.steps.push_back("prepare");
      return dos::Failure{"no board"};
    };
    const dos::Result<int> status = run_node_call(site, noted.call);
    EXPECT_EQ(status.reason(), "no board");
    EXPECT_EQ(noted.steps, (std::vector<std::string>{"prepare"}));
  }
  {
    NotedCall noted;
    noted.call.start = [&](NodeSite&, const Bbs&, DoorStart&) -> dos::Outcome {
      noted.steps.push_back("start");
      return dos::Failure{"no archive"};
    };
    const dos::Result<int> status = run_node_call(site, noted.call);
    EXPECT_EQ(status.reason(), "no archive");
    EXPECT_EQ(noted.steps, (std::vector<std::string>{"prepare", "start"}));
  }
  {
    NotedCall noted;
    // A failed run has no wait status to pass on, so the after hook is not called either.
    noted.call.run = [&](const DoorStart&) -> dos::Result<int> {
      noted.steps.push_back("run");
      return dos::Failure{"no door"};
    };
    const dos::Result<int> status = run_node_call(site, noted.call);
    EXPECT_EQ(status.reason(), "no door");
    EXPECT_EQ(noted.steps, (std::vector<std::string>{"prepare", "start", "run"}));
  }
}

// Without a run step the door is started for real: a missing dos program
// is the reason, and nothing is taken back.
TEST(NodeCall, TheDoorStartedWithoutADosProgramIsAReason) {
  dos::testing::TempDir tmp;
  NodeSite site(tmp.path());
  NotedCall noted;
  // An empty hook is what sends run_node_call to run_door.
  noted.call.run = nullptr;
  noted.call.start = [&](NodeSite&, const Bbs&, DoorStart& start) {
    // Overwrites the directory run_node_call had already filled in.
    start.bin_dir = tmp / "no-such-bin";
    return dos::Outcome{};
  };
  const dos::Result<int> status = run_node_call(site, noted.call);
  EXPECT_FALSE(status);
  EXPECT_NE(status.reason().find("no-such-bin/dos"), std::string::npos) << status.reason();
  // The replaced start hook notes nothing, so "prepare" alone also shows that the after hook did
  // not run.
  EXPECT_EQ(noted.steps, (std::vector<std::string>{"prepare"}));
}

}  // namespace
}  // namespace bbs
