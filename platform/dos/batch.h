#pragma once
// The small command interpreter of the `dos` program: one command line, or a
// batch file run line by line. It knows @ECHO OFF / ECHO, REM, labels, drive
// switches ("C:"), CD / CHDIR (also "CD\BBS"), EXIT, and running programs
// with %0 to %9 replaced by the batch file's arguments.
//
// A substituted value always stays inside the one argument it was written
// in, whatever characters it holds: nothing in it is read as a blank, a
// redirection, a pipe or a separator. Only the batch file's own text may
// redirect standard output, with ">FILE".

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/runner.h"

namespace dos {

// Splits a command line on blanks and tabs into words; nothing else is
// interpreted.
std::vector<std::string> split_words(std::string_view line);

// One batch line after substitution.
struct BatchLine {
  bool quiet = false;              // began with "@"
  std::vector<std::string> words;  // command and arguments; empty for nothing to do
  std::string output_file;         // from ">FILE" in the line's own text
  std::string error;               // why the line cannot run ("" when it can; then
                                   // words and output_file are empty)
};

// Parses one line of a batch file; `params` are %0, %1, ... (missing ones
// are empty, and a word left empty by substitution disappears, as on DOS).
// "%%" stands for one "%".
BatchLine parse_batch_line(std::string_view line, const std::vector<std::string>& params);

class BatchInterpreter {
 public:
  // `out` receives ECHO output and echoed lines; `err` the error messages.
  BatchInterpreter(Dos& dos, ProgramRunner& runner, std::ostream& out, std::ostream& err)
      : dos_(dos), runner_(runner), out_(out), err_(err) {}

  // Runs one command line given as words: words[0] is a built-in command, a
  // batch file (run with %0 = words[0], %1... = the other words) or a
  // program, the other words its arguments, each passed as one argument.
  // Returns the exit status of the last program run (0 when none ran), 1
  // when the command could not be run.
  int run_words(const std::vector<std::string>& words);

  // Runs a batch file's text with its parameters (%0 first). Going to
  // another batch file ends this one, as on DOS.
  int run_batch(std::string_view text, std::vector<std::string> params);

 private:
  // Runs one command. When it names a batch file, that file's text and
  // parameters are handed back in `next_batch` / `next_params` instead.
  int execute(const std::vector<std::string>& words, const std::string& output_file,
              std::string& next_batch, std::vector<std::string>& next_params);
  // Runs a built-in command; false when words[0] is none.
  bool builtin(const std::vector<std::string>& words);

  Dos& dos_;
  ProgramRunner& runner_;
  std::ostream& out_;
  std::ostream& err_;
  bool echo_ = true;
  bool exit_ = false;  // EXIT was run
  int status_ = 0;     // exit status of the last program
};

}  // namespace dos
