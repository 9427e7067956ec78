#pragma once
// A program runner for tests of the layers above: it runs nothing, records
// every command and lets the test act in the program's place.

#include <functional>
#include <string>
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

  // An interactive run is recorded as a command of the program, with the
  // terminal as its one argument, and answered like any other.
  int run_interactive(const std::string& host_program, const std::string& terminal) override {
    Command c{host_program, {terminal}, ""};
    interactive.push_back(c);
    return run(c);
  }

  std::vector<Command> commands;     // every command run, in order
  std::vector<Command> interactive;  // the interactive runs among them
  int status = 0;

 private:
  Action action_;
};

}  // namespace dos
