// Test helper: prints its working directory and then each argument in
// brackets, one a line, so that tests see exactly what a program received.

#include <unistd.h>

#include <climits>
#include <cstdio>

int main(int argc, char** argv) {
  char cwd[PATH_MAX];
  std::printf("cwd %s\n", ::getcwd(cwd, sizeof cwd) ? cwd : "?");
  for (int i = 1; i < argc; ++i) std::printf("[%s]\n", argv[i]);
  return argc - 1;
}
