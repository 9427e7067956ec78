/*
 * Translates between DOS paths and host paths as text and matches DOS wildcards. Each drive letter
 * owns a slot holding its host directory, and an empty slot stands for the default root "/".
 * Turning a host path into a DOS path first picks the drive with the longest root above it, then
 * rewrites what follows that root. Path parsing and wildcard matching keep no state and never look
 * at the disk.
 */
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/dos/ascii.h"
#include "platform/dos/dos.h"
#include "platform/dos/host_path.h"

namespace dos {

namespace {

int letter_index(char letter) {
  char u = ascii_upper(letter);
  if (u < 'A' || u > 'Z') return -1;
  return u - 'A';
}

std::string strip_trailing_slashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// Length of `root` when it is a directory prefix of `path`, else -1.
int prefix_length(std::string_view root, std::string_view path) {
  if (root == "/") return path.starts_with('/') ? 1 : -1;
  if (!path.starts_with(root)) return -1;
  // The match must end at a component boundary: root "/srv/bbs" covers "/srv/bbs/x" but not
  // "/srv/bbs2".
  if (path.size() == root.size() || path[root.size()] == '/') return static_cast<int>(root.size());
  return -1;
}

// Drive preference for ties: C to Z, then A and B.
constexpr const char* kLetterOrder = "CDEFGHIJKLMNOPQRSTUVWXYZAB";

// Match of one part ("*" the rest, "?" one character or none at the end).
bool match_part(std::string_view pattern, std::string_view name) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (p == '?') {
      if (i >= name.size()) {
        // "?" matches nothing only at the end of the name part.
        for (std::size_t j = i; j < pattern.size(); ++j) {
          if (pattern[j] != '?' && pattern[j] != '*') return false;
        }
        return true;
      }
      continue;
    }
    if (i >= name.size() || ascii_upper(p) != ascii_upper(name[i])) return false;
  }
  // Name characters left over mean no match, so "AB" refuses "ABC", while "A?" takes "A" through
  // the branch above.
  return i == name.size();
}

void split_at_last_dot(std::string_view s, std::string_view& base, std::string_view& ext) {
  std::size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) {
    base = s;
    ext = {};
  } else {
    base = s.substr(0, dot);
    ext = s.substr(dot + 1);
  }
}

}  // namespace

DriveMap DriveMap::from_environment() {
  DriveMap map;
  for (char c = 'A'; c <= 'Z'; ++c) {
    std::string name = std::string("DOS_DRIVE_") + c;
    const char* v = std::getenv(name.c_str());
    if (v == nullptr || *v == '\0') continue;
    std::string dir(v);
    if (dir[0] != '/') dir = host_working_directory() + "/" + dir;
    map.set(c, dir);
  }
  return map;
}

void DriveMap::set(char letter, std::string host_dir) {
  int i = letter_index(letter);
  if (i < 0) return;
  // The empty string marks an unmapped drive, while "/" survives the stripping and so still counts
  // as mapped.
  roots_[i] = host_dir.empty() ? std::string() : strip_trailing_slashes(std::move(host_dir));
}

bool DriveMap::mapped(char letter) const {
  int i = letter_index(letter);
  return i >= 0 && !roots_[i].empty();
}

std::string DriveMap::host_root(char letter) const {
  int i = letter_index(letter);
  if (i < 0 || roots_[i].empty()) return "/";
  return roots_[i];
}

char DriveMap::drive_of(std::string_view host_path) const {
  int best_len = -1;
  bool best_mapped = false;
  char best = 'C';
  for (const char* p = kLetterOrder; *p; ++p) {
    char letter = *p;
    bool is_mapped = mapped(letter);
    std::string root = host_root(letter);
    int len = prefix_length(root, host_path);
    // A mapped root may be reached through a symbolic link while the host path is already
    // resolved, so the root's real path gets a second try.
    if (len < 0 && is_mapped) len = prefix_length(host_real_path(root), host_path);
    if (len < 0) continue;
    // At equal length only a mapped drive replaces an unmapped one: with C unset and D set to "/",
    // "/etc" matches both with length 1 and goes to D.
    if (len > best_len || (len == best_len && is_mapped && !best_mapped)) {
      best_len = len;
      best_mapped = is_mapped;
      best = letter;
    }
  }
  return best;
}

std::string DriveMap::to_dos(std::string_view host_path) const {
  char letter = drive_of(host_path);
  std::string root = host_root(letter);
  int len = prefix_length(root, host_path);
  if (len < 0) len = prefix_length(host_real_path(root), host_path);
  std::string rest = len < 0 ? std::string(host_path) : std::string(host_path.substr(len));
  std::string out{letter, ':', '\\'};
  for (char c : rest) {
    if (c == '/') {
      // Skips a separator after a separator, which also absorbs the slash that starts `rest`: root
      // "/srv" and path "/srv/bbs" leave "/bbs", giving "C:\BBS".
      if (out.back() != '\\') out.push_back('\\');
    } else {
      out.push_back(ascii_upper(c));
    }
  }
  if (out.size() > 3 && out.back() == '\\') out.pop_back();
  return out;
}

DosPath parse_dos_path(std::string_view path) {
  DosPath out;
  if (path.size() >= 2 && path[1] == ':' && letter_index(path[0]) >= 0) {
    out.drive = ascii_upper(path[0]);
    path.remove_prefix(2);
  }
  out.absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) out.parts.push_back(std::move(part));
      // A moved-from string has no guaranteed content, so it is cleared before the next component.
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) out.parts.push_back(std::move(part));
  return out;
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  std::string_view pbase, pext, nbase, next;
  split_at_last_dot(pattern, pbase, pext);
  split_at_last_dot(name, nbase, next);
  // A missing extension is an empty one, so "*.*" matches "README", but "QX!*" does not match
  // "QX!A.TXT".
  return match_part(pbase, nbase) && match_part(pext, next);
}

}  // namespace dos
