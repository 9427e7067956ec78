#include "platform/archivers/tool_verdicts.h"

#include <cstddef>

#include "platform/archivers/stop_signals.h"

namespace archivers {

namespace {

// "00042" at p, for a repacked archive of `count` members: its index from
// 0, and in `after` where the name ends. The names have five digits or more
// (member 100000 is "100000"), so every digit counts.
bool index_at(std::string_view text, std::size_t p, std::size_t count, std::size_t& index,
              std::size_t& after) {
  std::size_t n = 0, end = p;
  for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end) {
    if (n > count) return false;  // too many digits for any member
    n = n * 10 + static_cast<std::size_t>(text[end] - '0');
  }
  if (end - p < 5 || n < 1 || n > count) return false;
  index = n - 1;
  after = end;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool contains(std::string_view s, std::string_view what) {
  return s.find(what) != std::string_view::npos;
}

// Splits text at every CR and LF.
template <typename F>
void for_each_piece(std::string_view text, F f) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      if (i > start) f(text.substr(start, i - start));
      start = i + 1;
    }
  }
}

// unzip -t: "    testing: 00001                    OK", and for a method it
// cannot decode "   skipping: 00001                   need PK compat. v6.3".
void parse_unzip(std::string_view out, std::vector<Condition>& found) {
  for_each_piece(out, [&](std::string_view piece) {
    std::size_t index = 0, after = 0;
    const std::size_t skipped = piece.find("skipping: ");
    if (skipped != std::string_view::npos &&
        index_at(piece, skipped + 10, found.size(), index, after)) {
      found[index] = Condition::kUnsupported;
      return;
    }
    const std::size_t at = piece.find("testing: ");
    if (at == std::string_view::npos || !index_at(piece, at + 9, found.size(), index, after)) {
      return;
    }
    const std::string_view status = trim(piece.substr(after));
    if (status == "OK") {
      found[index] = Condition::kOk;
    } else if (contains(status, "bad CRC")) {
      found[index] = Condition::kCrcError;
    } else if (contains(status, "unsupported") || contains(status, "not supported")) {
      found[index] = Condition::kUnsupported;
    } else {
      found[index] = Condition::kDamaged;
    }
  });
}

// lhasa t: "00001\t- Testing  :  ....." rewritten with CR, then "00001\t- Tested  ".
}  // namespace

void lhasa_verdicts(std::string_view out, std::vector<Condition>& found) {
  for_each_piece(out, [&](std::string_view piece) {
    std::size_t index = 0, after = 0;
    if (!index_at(piece, 0, found.size(), index, after) || piece.substr(after, 3) != "\t- ") {
      return;
    }
    const std::string_view status = trim(piece.substr(after + 3));
    if (status == "Tested") {
      found[index] = Condition::kOk;
    } else if (status.substr(0, 7) == "Testing") {
      if (found[index] == Condition::kNotTested) found[index] = Condition::kDamaged;
    } else if (contains(status, "CRC")) {
      found[index] = Condition::kCrcError;
    } else if (contains(status, "nknown") || contains(status, "nsupported")) {
      found[index] = Condition::kUnsupported;
    } else {
      found[index] = Condition::kDamaged;
    }
  });
}

// lsar -t: "00001... OK." or "00001... Checksum failed!"
void lsar_verdicts(std::string_view out, std::vector<Condition>& found) {
  for_each_piece(out, [&](std::string_view piece) {
    std::size_t index = 0, after = 0;
    if (!index_at(piece, 0, found.size(), index, after) || piece.substr(after, 4) != "... ") {
      return;
    }
    const std::string_view status = trim(piece.substr(after + 4));
    if (status == "OK.") {
      found[index] = Condition::kOk;
    } else if (contains(status, "hecksum") || contains(status, "CRC")) {
      found[index] = Condition::kCrcError;
    } else if (contains(status, "nsupported") || contains(status, "nknown")) {
      found[index] = Condition::kUnsupported;
    } else {
      found[index] = Condition::kDamaged;
    }
  });
}

void unzip_verdicts(std::string_view output, std::vector<Condition>& found) {
  parse_unzip(output, found);
  // A member unzip named without a verdict line of its own failed, unless
  // a stop signal ended unzip before it came to it. Nor is a member good
  // that its own unzip -p found not whole.
  for (Condition& c : found) {
    if ((c == Condition::kNotTested && stop_signal() == 0) || c == Condition::kOk) {
      c = Condition::kDamaged;
    }
  }
}

}  // namespace archivers
