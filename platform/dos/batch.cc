/*
 * Runs command lines and batch files. Text is cut into lines, parse_batch_line turns a line into
 * words with the parameters filled in, and execute tries the built-ins before looking for a batch
 * file or a program. A batch file found there is not run on the spot: its text and parameters go
 * back to the caller, which continues with them. The echo setting, the EXIT flag and the last exit
 * status are kept in the interpreter from one command to the next.
 */
#include "platform/dos/batch.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/dos/ascii.h"

namespace dos {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string joined(const std::vector<std::string>& words, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (i > from) out += ' ';
    out += words[i];
  }
  return out;
}

// The lines of a batch file: CR LF or LF line ends, text ends at Ctrl-Z.
std::vector<std::string> batch_lines(std::string_view text) {
  std::size_t eof = text.find('\x1a');
  if (eof != std::string_view::npos) text = text.substr(0, eof);
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      // Only a CR right before the line end is dropped; one elsewhere stays part of the line.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Keeps a last line that has no line end. Text that does end in LF gets no extra empty line.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Length of the command word when words[0] is `name` or `name` glued to its
// argument ("CD\BBS", "CD.."), else 0.
std::size_t command_prefix(const std::string& word, std::string_view name) {
  std::string w = ascii_upper(word);
  if (w == name) return name.size();
  // The character after the name must be a separator, so "CD\BBS" gives 2 while a program called
  // "CDR" gives 0.
  if (w.size() > name.size() && w.starts_with(name) &&
      (w[name.size()] == '\\' || w[name.size()] == '/' || w[name.size()] == '.')) {
    return name.size();
  }
  return 0;
}

bool read_host_file(const std::string& host, std::string& text) {
  std::ifstream in(host, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  text = buf.str();
  return true;
}

}  // namespace

std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (blank(c)) {
      if (!word.empty()) words.push_back(std::move(word));
      // The moved-from string is in an unspecified state, so it is cleared before it is used
      // again.
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

BatchLine parse_batch_line(std::string_view line, const std::vector<std::string>& params) {
  BatchLine out;
  std::size_t i = 0;
  while (i < line.size() && blank(line[i])) ++i;
  if (i < line.size() && line[i] == '@') {
    out.quiet = true;
    ++i;
  }
  while (i < line.size() && blank(line[i])) ++i;
  if (i >= line.size() || line[i] == ':') return out;  // blank line or label
  {
    std::size_t end = i;
    while (end < line.size() && !blank(line[end])) ++end;
    // Tested before the scan below, because a remark may hold '<' or '|', which would otherwise
    // turn the line into an error.
    if (ascii_upper(line.substr(i, end - i)) == "REM") {
      out.words = {"REM"};  // the remark itself is never read
      return out;
    }
  }

  std::string word;
  bool want_output = false;
  // A line that cannot run keeps nothing that could be run by mistake.
  auto fail = [&](const char* why) {
    out.words.clear();
    out.output_file.clear();
    out.error = why;
    return out;
  };
  auto finish_word = [&] {
    // Ignores empty words, so runs of blanks add nothing and neither does a word whose parameters
    // are all empty.
    if (word.empty()) return;
    if (want_output) {
      out.output_file = std::move(word);
      want_output = false;
    } else {
      out.words.push_back(std::move(word));
    }
    word.clear();
  };
  // Walks the line's own text and never the inserted values. With %1 as "A B", the line "TYPE
  // %1>OUT.TXT" gives the words TYPE and "A B" and the output file OUT.TXT.
  for (; i < line.size(); ++i) {
    char c = line[i];
    if (blank(c)) {
      finish_word();
    } else if (c == '>') {
      // Ends the word before the '>', so no blank is needed in front of it.
      finish_word();
      if (i + 1 < line.size() && line[i + 1] == '>') {
        return fail("Appending redirection (>>) is not supported");
      }
      want_output = true;
    } else if (c == '<' || c == '|') {
      return fail("Input redirection and pipes are not supported");
    } else if (c == '%' && i + 1 < line.size() &&
               std::isdigit(static_cast<unsigned char>(line[i + 1]))) {
      // One digit is the whole parameter number: "%12" is parameter 1 followed by the character 2.
      std::size_t n = static_cast<std::size_t>(line[i + 1] - '0');
      if (n < params.size()) word += params[n];  // stays inside this word
      ++i;
    } else if (c == '%' && i + 1 < line.size() && line[i + 1] == '%') {
      word += '%';
      ++i;
    } else {
      word.push_back(c);
    }
  }
  finish_word();
  // Also reached when the name after '>' was a parameter that turned out empty at the end of the
  // line.
  if (want_output) return fail("File name missing after >");
  return out;
}

bool BatchInterpreter::builtin(const std::vector<std::string>& words) {
  const std::string& w0 = words[0];
  std::string u0 = ascii_upper(w0);
  // The drive must stand alone. With further words the line is no drive switch and is looked up as
  // a program.
  if (u0.size() == 2 && u0[1] == ':' && u0[0] >= 'A' && u0[0] <= 'Z' && words.size() == 1) {
    try {
      dos_.change_drive(u0[0]);
    } catch (const DosError&) {
      err_ << "Invalid drive letter\n";
    }
    return true;
  }
  std::size_t cd = command_prefix(w0, "CHDIR");
  if (cd == 0) cd = command_prefix(w0, "CD");
  if (cd != 0) {
    std::string arg = w0.substr(cd);
    // Joins what was glued to the command and the next word, so "CD\BBS" and "CD \BBS" both give
    // "\BBS". With neither, the current directory is shown.
    if (words.size() > 1) arg += words[1];
    if (arg.empty()) {
      out_ << dos_.current_directory() << "\n";
      return true;
    }
    try {
      dos_.change_directory(arg);
    } catch (const DosError&) {
      err_ << "Invalid directory\n";
    }
    return true;
  }
  if (u0 == "ECHO.") {
    out_ << "\n";
    return true;
  }
  if (u0 == "ECHO") {
    if (words.size() == 1) {
      out_ << (echo_ ? "ECHO is on\n" : "ECHO is off\n");
    } else if (words.size() == 2 && ascii_upper(words[1]) == "OFF") {
      echo_ = false;
    } else if (words.size() == 2 && ascii_upper(words[1]) == "ON") {
      echo_ = true;
    } else {
      // Words are joined with single blanks, so wider spacing in the batch line is not kept.
      out_ << joined(words, 1) << "\n";
    }
    return true;
  }
  if (u0 == "REM") return true;
  if (u0 == "EXIT") {
    exit_ = true;
    return true;
  }
  return false;
}

int BatchInterpreter::execute(const std::vector<std::string>& words, const std::string& output_file,
                              std::string& next_batch, std::vector<std::string>& next_params) {
  // A built-in leaves the status of the last program as it was.
  if (builtin(words)) return status_;
  std::string host;
  try {
    host = find_program(dos_, words[0]);
  } catch (const DosError&) {
    // A failed search is not reported here; the command still goes to the runner, whose negative
    // result gives the error message.
    host.clear();
  }
  if (!host.empty() && is_batch_file(host)) {
    if (!read_host_file(host, next_batch)) {
      err_ << "Batch file missing\n";
      return status_ = 1;
    }
    // The whole word list becomes the parameters, so words[0] is %0. As it is never empty,
    // non-empty next_params tells the callers to switch, even when the batch file has no text.
    next_params = words;
    return status_;
  }
  Command command{words[0], std::vector<std::string>(words.begin() + 1, words.end()), output_file};
  // Pushes buffered text out first, so that it comes before anything the program writes to the
  // same place.
  out_.flush();
  err_.flush();
  int rc = runner_.run(command);
  // A negative result means the program could not be run; zero and above are its own exit status.
  if (rc < 0) {
    err_ << "Bad command or file name: " << words[0] << "\n";
    return status_ = 1;
  }
  return status_ = rc;
}

int BatchInterpreter::run_words(const std::vector<std::string>& words) {
  if (words.empty()) return status_;
  std::string next_batch;
  std::vector<std::string> next_params;
  execute(words, "", next_batch, next_params);
  if (!next_params.empty()) return run_batch(next_batch, std::move(next_params));
  return status_;
}

int BatchInterpreter::run_batch(std::string_view text, std::vector<std::string> params) {
  // A copy of the text, as the loop replaces it when one batch file goes to another. Looping
  // instead of calling itself means that a long chain, or a file that names itself, does not use
  // up the stack.
  std::string current(text);
  for (;;) {
    std::string next_batch;
    std::vector<std::string> next_params;
    for (const std::string& raw : batch_lines(current)) {
      BatchLine line = parse_batch_line(raw, params);
      if (!line.error.empty()) {
        err_ << line.error << "\n";
        // A line that cannot run is reported and skipped, and the batch goes on with the next one.
        continue;
      }
      if (line.words.empty()) continue;
      if (echo_ && !line.quiet) {
        out_ << dos_.current_directory() << ">" << joined(line.words, 0);
        if (!line.output_file.empty()) out_ << " >" << line.output_file;
        out_ << "\n";
      }
      // On a switch to another batch file this fills next_params, and the check after it drops the
      // remaining lines of the current file.
      execute(line.words, line.output_file, next_batch, next_params);
      if (exit_ || !next_params.empty()) break;
    }
    if (exit_ || next_params.empty()) return status_;
    // Replaced only after the line loop has ended, because the parameters are still needed there
    // for the lines of the old file.
    current = std::move(next_batch);
    params = std::move(next_params);
  }
}

}  // namespace dos
