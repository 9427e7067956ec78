#include "platform/dos/short_names.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/dos/ascii.h"

namespace dos {

namespace {

constexpr std::string_view kAllowedPunctuation = "!#$%&'()-@^_`{}~";
constexpr std::size_t kStemKept = 6;
constexpr std::size_t kMaxStem = 8;
constexpr std::size_t kMaxExtension = 3;

bool allowed_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && kAllowedPunctuation.find(c) != std::string_view::npos;
}

// The characters of `text` a short name keeps ("~" is its own mark), in
// capitals, at most `limit`.
std::string kept(std::string_view text, std::size_t limit) {
  std::string out;
  for (char c : text) {
    if (out.size() >= limit) break;
    if (allowed_char(c) && c != '~') out.push_back(ascii_upper(c));
  }
  return out;
}

struct ShortParts {
  std::string stem, extension;
};

// A name's stem and extension split at its last dot; a name whose only dot
// leads it (".profile") is all stem.
ShortParts short_parts(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const bool split = dot != std::string_view::npos && dot != 0;
  ShortParts parts{kept(split ? name.substr(0, dot) : name, kStemKept),
                   split ? kept(name.substr(dot + 1), kMaxExtension) : std::string()};
  if (parts.stem.empty()) parts.stem = "NONAME";
  return parts;
}

std::string numbered(const ShortParts& parts, unsigned number) {
  const std::string tail = "~" + std::to_string(number);
  std::string name = parts.stem.substr(0, kMaxStem - std::min(tail.size(), kMaxStem)) + tail;
  if (!parts.extension.empty()) name += "." + parts.extension;
  return name;
}

}  // namespace

bool is_dos_name(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view stem = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (stem.empty() || stem.size() > kMaxStem || extension.size() > kMaxExtension) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  return std::all_of(stem.begin(), stem.end(), allowed_char) &&
         std::all_of(extension.begin(), extension.end(), allowed_char);
}

std::vector<std::string> dos_names(const std::vector<std::string>& entries) {
  std::vector<std::string> out(entries.size());
  std::unordered_set<std::string> taken;
  std::vector<std::size_t> long_ones;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (is_dos_name(entries[i])) {
      out[i] = ascii_upper(entries[i]);
      taken.insert(out[i]);
    } else {
      long_ones.push_back(i);
    }
  }
  std::sort(long_ones.begin(), long_ones.end(),
            [&](std::size_t a, std::size_t b) { return entries[a] < entries[b]; });
  // Where the search for a free number starts, per stem and extension: a
  // folder of many long names alike is named in one pass.
  std::unordered_map<std::string, unsigned> next;
  for (std::size_t i : long_ones) {
    const ShortParts parts = short_parts(entries[i]);
    unsigned& number = next.try_emplace(parts.stem + "." + parts.extension, 1).first->second;
    std::string name = numbered(parts, number);
    while (!taken.insert(name).second) name = numbered(parts, ++number);
    ++number;
    out[i] = std::move(name);
  }
  return out;
}

}  // namespace dos
