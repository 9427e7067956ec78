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

// `is_taken(alias)`: true when another member is shown under the (upper-case)
// alias already.
template <typename IsTaken>
std::string make_alias(std::string_view name, const IsTaken& is_taken, NextNumbers& next) {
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
    if (!is_taken(alias)) {
      first = n + 1;
      return alias;
    }
  }
}

}  // namespace

bool before_ignoring_case(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(dos::ascii_upper(a[i]));
    const auto y = static_cast<unsigned char>(dos::ascii_upper(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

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
  // The members whose file name is a valid DOS name, ordered by that name
  // ignoring case and then by their place in the archive: the first of each
  // run of equal names keeps it, the others get aliases. What is kept is
  // then a sorted list of member numbers, a few bytes a member, in which an
  // alias is looked up.
  const auto file_name = [&members](std::uint32_t i) { return base_name(members[i].stored_name); };
  std::vector<std::uint32_t> kept;
  for (std::size_t i = 0; i < members.size(); ++i) {
    Member& m = members[i];
    m.dos_name.clear();
    if (!m.is_dir && is_valid_dos_name(base_name(m.stored_name))) {
      kept.push_back(static_cast<std::uint32_t>(i));
    }
  }
  std::stable_sort(kept.begin(), kept.end(), [&](std::uint32_t a, std::uint32_t b) {
    return before_ignoring_case(file_name(a), file_name(b));
  });
  std::size_t distinct = 0;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (distinct > 0 && dos::same_ignoring_case(file_name(kept[distinct - 1]), file_name(kept[k]))) {
      continue;
    }
    kept[distinct++] = kept[k];
    members[kept[distinct - 1]].dos_name.assign(file_name(kept[distinct - 1]));
  }
  kept.resize(distinct);

  std::unordered_set<std::string> aliases;
  const auto is_taken = [&](const std::string& alias) {
    if (aliases.count(alias) != 0) return true;
    const auto at = std::lower_bound(kept.begin(), kept.end(), alias,
                                     [&](std::uint32_t i, const std::string& a) {
                                       return before_ignoring_case(file_name(i), a);
                                     });
    return at != kept.end() && dos::same_ignoring_case(file_name(*at), alias);
  };
  NextNumbers next;
  for (Member& m : members) {
    if (m.is_dir || !m.dos_name.empty()) continue;
    std::string alias = make_alias(base_name(m.stored_name), is_taken, next);
    m.dos_name.assign(alias);
    aliases.insert(std::move(alias));
  }
}

const Member* find_member(const std::vector<Member>& members, std::string_view dos_name) {
  for (const Member& m : members) {
    if (!m.is_dir && dos::same_ignoring_case(m.dos_name, dos_name)) return &m;
  }
  return nullptr;
}

std::string storable_dos_name(std::string_view name, const std::unordered_set<std::string>& taken) {
  const std::string_view base = base_name(name);
  if (is_valid_dos_name(base)) return dos::ascii_upper(base);
  NextNumbers next;
  return make_alias(
      base, [&taken](const std::string& alias) { return taken.count(alias) != 0; }, next);
}

}  // namespace archivers
