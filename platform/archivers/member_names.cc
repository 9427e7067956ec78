#include "platform/archivers/member_names.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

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

// A long name's alias is made of its stem (at most six allowed characters
// of the part before the last dot) and extension (three of the part after),
// upper case, and a number: LONGNA~1.TXT.
struct AliasParts {
  std::string stem, ext;
};

AliasParts alias_parts(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::string_view stem_part =
      (dot == std::string_view::npos || dot == 0) ? name : name.substr(0, dot);
  const std::string_view ext_part =
      (dot == std::string_view::npos || dot == 0) ? std::string_view() : name.substr(dot + 1);
  AliasParts parts{clean(stem_part, 6), clean(ext_part, 3)};
  if (parts.stem.empty()) parts.stem = "NONAME";
  return parts;
}

// The first alias from number `from` on for which `is_taken(alias)` is
// false; `number` gets its number.
template <typename IsTaken>
std::string first_free_alias(const AliasParts& parts, unsigned from, const IsTaken& is_taken,
                             unsigned& number) {
  for (unsigned n = std::max(from, 1u);; ++n) {
    char digits[16];
    const int width = std::snprintf(digits, sizeof digits, "~%u", n);
    const std::size_t keep =
        std::min<std::size_t>(parts.stem.size(), 8 - std::min<std::size_t>(width, 8));
    std::string alias = parts.stem.substr(0, keep) + digits;
    if (!parts.ext.empty()) alias += "." + parts.ext;
    if (!is_taken(alias)) {
      number = n;
      return alias;
    }
  }
}

// A valid DOS name (at most 12 bytes) upper-cased, in `buffer`.
std::string_view upper_in(std::string_view name, char (&buffer)[ShortTextTable::kMaxKey]) {
  const std::size_t n = std::min(name.size(), sizeof buffer);
  for (std::size_t i = 0; i < n; ++i) buffer[i] = dos::ascii_upper(name[i]);
  return {buffer, n};
}

// The key as the table holds it: at most kMaxKey bytes.
std::string_view table_key(std::string_view key) { return key.substr(0, ShortTextTable::kMaxKey); }

std::uint32_t hash_of(std::string_view key) {
  std::uint32_t h = 2166136261u;
  for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

constexpr std::uint32_t kAlias = 0xffffffffu;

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
  // A plain scan from the end: the name sort asks for every name's base
  // many times, and find_last_of searches its set once a character.
  std::size_t start = path.size();
  while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\') --start;
  return path.substr(start);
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

std::size_t ShortTextTable::place(std::string_view key) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash_of(key) & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.key[0] == '\0') return i;
    if (std::string_view(s.key, strnlen(s.key, kMaxKey)) == key) return i;
  }
}

const std::uint32_t* ShortTextTable::find(std::string_view key) const {
  key = table_key(key);
  if (key.empty() || slots_.empty()) return nullptr;
  const Slot& s = slots_[place(key)];
  return s.key[0] == '\0' ? nullptr : &s.value;
}

bool ShortTextTable::insert(std::string_view key, std::uint32_t value) {
  key = table_key(key);
  if (key.empty()) return false;
  if ((used_ + 1) * 4 > slots_.size() * 3) grow();
  Slot& s = slots_[place(key)];
  if (s.key[0] != '\0') return false;
  std::memcpy(s.key, key.data(), key.size());
  s.value = value;
  ++used_;
  return true;
}

void ShortTextTable::set(std::string_view key, std::uint32_t value) {
  if (insert(key, value)) return;
  key = table_key(key);
  if (!key.empty()) slots_[place(key)].value = value;
}

void ShortTextTable::grow() {
  std::vector<Slot> old(std::max<std::size_t>(16, slots_.size() * 2), Slot{});
  old.swap(slots_);
  for (const Slot& s : old) {
    if (s.key[0] != '\0') slots_[place(std::string_view(s.key, strnlen(s.key, kMaxKey)))] = s;
  }
}

void DosNamer::note(std::string_view stored_name) {
  const std::uint32_t index = noted_++;
  const std::string_view base = base_name(stored_name);
  if (!is_valid_dos_name(base)) return;
  char upper[ShortTextTable::kMaxKey];
  // The first member (in archive order) of each name keeps it.
  names_.insert(upper_in(base, upper), index);
}

ShortText<13> DosNamer::name(std::string_view stored_name) {
  const std::uint32_t index = named_++;
  const std::string_view base = base_name(stored_name);
  if (is_valid_dos_name(base)) {
    char upper[ShortTextTable::kMaxKey];
    const std::uint32_t* owner = names_.find(upper_in(base, upper));
    if (owner != nullptr && *owner == index) return base;
  }
  const AliasParts parts = alias_parts(base);
  const std::string key = parts.stem + "." + parts.ext;
  const std::uint32_t* from = next_.find(key);
  unsigned number = 0;
  const std::string alias = first_free_alias(
      parts, from != nullptr ? *from : 1,
      [this](const std::string& a) { return names_.find(a) != nullptr; }, number);
  names_.insert(alias, kAlias);
  // Every smaller number of this stem and extension is in use, so a thousand
  // members of one long name cost a thousand look-ups, not half a million.
  // A stem that needed only its first number is not kept: its next alias
  // looks at that one number again.
  if (number >= 2) next_.set(key, number + 1);
  return std::string_view(alias);
}

void assign_dos_names(std::vector<Member>& members) {
  DosNamer namer;
  for (Member& m : members) {
    m.dos_name.clear();
    if (!m.is_dir) namer.note(m.stored_name);
  }
  for (Member& m : members) {
    if (!m.is_dir) m.dos_name = namer.name(m.stored_name);
  }
}

const Member* find_member(const std::vector<Member>& members, std::string_view dos_name) {
  for (const Member& m : members) {
    if (!m.is_dir && dos::same_ignoring_case(m.dos_name, dos_name)) return &m;
  }
  return nullptr;
}

bool has_own_name(const Member& m, std::string_view dos_name) {
  if (m.is_dir) return false;
  const std::string_view own = base_name(m.stored_name);
  return dos::same_ignoring_case(own, dos_name) && is_valid_dos_name(own);
}

Member* find_member_by_own_name(std::vector<Member>& members, std::string_view dos_name) {
  if (!is_valid_dos_name(dos_name)) return nullptr;
  for (Member& m : members) {
    if (has_own_name(m, dos_name)) {
      m.dos_name.assign(base_name(m.stored_name));
      return &m;
    }
  }
  return nullptr;
}

std::string storable_dos_name(std::string_view name, const std::unordered_set<std::string>& taken) {
  const std::string_view base = base_name(name);
  if (is_valid_dos_name(base)) return dos::ascii_upper(base);
  unsigned number = 0;
  return first_free_alias(
      alias_parts(base), 1, [&taken](const std::string& alias) { return taken.count(alias) != 0; },
      number);
}

}  // namespace archivers
