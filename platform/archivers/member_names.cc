#include "platform/archivers/member_names.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

#include "platform/dos/ascii.h"

namespace archivers {

namespace {

constexpr std::string_view kAllowedPunctuation = "!#$%'()-@^_{}~";
constexpr std::array<std::string_view, 6> kDevices = {"CON", "PRN",    "AUX",
                                                      "NUL", "CLOCK$", "CONFIG$"};

bool allowed_char(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 128) return false;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return kAllowedPunctuation.find(c) != std::string_view::npos;
}

bool is_device(std::string_view stem) {
  const std::string u = dos::ascii_upper(stem);
  for (std::string_view d : kDevices) {
    if (u == d) return true;
  }
  if (u.size() == 4 && (u.substr(0, 3) == "COM" || u.substr(0, 3) == "LPT") && u[3] >= '1' &&
      u[3] <= '9') {
    return true;
  }
  return false;
}

// The allowed characters of `text`, upper-cased, at most `limit` of them.
std::string clean(std::string_view text, std::size_t limit) {
  std::string out;
  for (char c : text) {
    if (out.size() >= limit) break;
    if (allowed_char(c) && c != '~') out.push_back(dos::ascii_upper(c));
  }
  return out;
}

// Where the search for a free number of each stem and extension starts: every
// smaller number of that pair is in use already, so a thousand members of one
// long name cost a thousand look-ups, not half a million.
using NextNumbers = std::unordered_map<std::string, unsigned>;

std::string make_alias(std::string_view name, const std::unordered_set<std::string>& taken,
                       NextNumbers& next) {
  const std::size_t dot = name.rfind('.');
  const std::string_view stem_part =
      (dot == std::string_view::npos || dot == 0) ? name : name.substr(0, dot);
  const std::string_view ext_part =
      (dot == std::string_view::npos || dot == 0) ? std::string_view() : name.substr(dot + 1);
  std::string stem = clean(stem_part, 6);
  if (stem.empty()) stem = "NONAME";
  const std::string ext = clean(ext_part, 3);
  unsigned& first = next[stem + "." + ext];
  for (unsigned n = std::max(first, 1u);; ++n) {
    char number[16];
    const int digits = std::snprintf(number, sizeof number, "~%u", n);
    const std::size_t keep =
        std::min<std::size_t>(stem.size(), 8 - std::min<std::size_t>(digits, 8));
    std::string alias = stem.substr(0, keep) + number;
    if (!ext.empty()) alias += "." + ext;
    if (taken.count(alias) == 0) {
      first = n + 1;
      return alias;
    }
  }
}

}  // namespace

std::string_view base_name(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool is_valid_dos_name(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view stem = name.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (stem.empty() || stem.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (char c : stem) {
    if (!allowed_char(c)) return false;
  }
  for (char c : ext) {
    if (!allowed_char(c)) return false;
  }
  return !is_device(stem);
}

void assign_dos_names(std::vector<Member>& members) {
  std::unordered_set<std::string> taken;
  taken.reserve(members.size() * 2);
  NextNumbers next;
  std::vector<bool> keeps(members.size(), false);
  for (std::size_t i = 0; i < members.size(); ++i) {
    Member& m = members[i];
    m.dos_name.clear();
    if (m.is_dir) continue;
    const std::string_view base = base_name(m.stored_name);
    if (is_valid_dos_name(base) && taken.insert(dos::ascii_upper(base)).second) {
      m.dos_name.assign(base);
      keeps[i] = true;
    }
  }
  for (std::size_t i = 0; i < members.size(); ++i) {
    Member& m = members[i];
    if (m.is_dir || keeps[i]) continue;
    m.dos_name = make_alias(base_name(m.stored_name), taken, next);
    taken.insert(m.dos_name);
  }
}

const Member* find_member(const std::vector<Member>& members, std::string_view dos_name) {
  const std::string wanted = dos::ascii_upper(dos_name);
  for (const Member& m : members) {
    if (!m.is_dir && m.dos_name.size() == wanted.size() && dos::ascii_upper(m.dos_name) == wanted) return &m;
  }
  return nullptr;
}

std::string storable_dos_name(std::string_view name, const std::unordered_set<std::string>& taken) {
  const std::string_view base = base_name(name);
  if (is_valid_dos_name(base)) return dos::ascii_upper(base);
  NextNumbers next;
  return make_alias(base, taken, next);
}

}  // namespace archivers
