#pragma once
// Benchmarks: the options the whole-process benchmarks share,
// `[--reps N] [--bin DIR] [--keep]`.

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace bench {

struct Options {
  int reps = 30;                   // runs of each command
  std::string bin = ARKS_BIN_DIR;  // where the build's programs are
  bool keep = false;               // leave the benchmark's archives behind
};

// Reads argv after the program name into `o` (which holds the defaults);
// anything else, or fewer than one run, throws with the usage line of
// `program`.
inline Options parse_options(int argc, char** argv, const char* program, Options o = {}) {
  const std::string usage = std::string("usage: ") + program + " [--reps N] [--bin DIR] [--keep]";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--reps" && i + 1 < argc) {
      o.reps = std::atoi(argv[++i]);
    } else if (a == "--bin" && i + 1 < argc) {
      o.bin = argv[++i];
    } else if (a == "--keep") {
      o.keep = true;
    } else {
      throw std::runtime_error(usage);
    }
  }
  if (o.reps < 1) throw std::runtime_error("bad count");
  return o;
}

}  // namespace bench
