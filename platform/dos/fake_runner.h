#pragma once
// A program runner for tests of the layers above: it runs nothing, records
// every command and lets the test act in the program's place.

#include <functional>
#include <utility>
#include <vector>

#include "platform/dos/runner.h"

namespace dos {

class FakeRunner : public ProgramRunner {
 public:
  // Called for each command; its result is the exit status returned (-1 for
  // "not found"). It may write the files the real program would have
  // written. Without one, every command returns `status`.
  using Action = std::function<int(const Command&)>;

  FakeRunner() = default;
  explicit FakeRunner(Action action) : action_(std::move(action)) {}

  int run(const Command& command) override {
    commands.push_back(command);
    return action_ ? action_(command) : status;
  }

  void set_action(Action action) { action_ = std::move(action); }

  std::vector<Command> commands;  // every command run, in order
  int status = 0;

 private:
  Action action_;
};

}  // namespace dos
