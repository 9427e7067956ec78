// dos: the command-shell stand-in. `dos /C LINE` runs one DOS command line
// or batch file and exits with the status of the last program it ran.

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/dos/batch.h"
#include "platform/dos/dos.h"
#include "platform/dos/runner.h"

int main(int argc, char** argv) {
  int first = 1;
  while (first < argc && std::strcmp(argv[first], "/C") != 0 &&
         std::strcmp(argv[first], "/c") != 0) {
    ++first;
  }
  if (first >= argc) {
    std::cerr << "usage: dos /C COMMAND [ARGUMENTS...]  (no interactive shell here)\n";
    return 2;
  }
  std::vector<std::string> words(argv + first + 1, argv + argc);
  // One word holding the whole line is split on its blanks; separate words
  // stay as they came.
  if (words.size() == 1) words = dos::split_words(words[0]);
  if (words.empty()) return 0;

  dos::Dos shell = dos::Dos::at_working_directory(dos::DriveMap::from_environment());
  dos::SpawnRunner runner(shell);
  dos::BatchInterpreter interpreter(shell, runner, std::cout, std::cerr);
  try {
    return interpreter.run_words(words);
  } catch (const dos::DosError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
