#pragma once
// Test support: small archives built byte by byte (stored members only), so
// that tests can make hostile names, links, header levels and damage that no
// ordinary tool writes. Header-only; used by the tests alone.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/archivers/bytes.h"
#include "platform/archivers/crc.h"

namespace archivers::testing {

struct Entry {
  std::string name;
  std::string data;
  std::uint32_t unix_mode = 0100644;  // S_IFLNK | 0777 makes a link
};

// A ZIP archive of stored members "made by" Unix, with their modes.
inline std::string make_zip(const std::vector<Entry>& entries) {
  std::string out, dir;
  for (const Entry& e : entries) {
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = crc32_update(0, e.data.data(), e.data.size());
    auto common = [&](std::string& s) {
      put16(s, 10);  // version needed
      put16(s, 0);   // flags
      put16(s, 0);   // stored
      put16(s, 0x6000);
      put16(s, 0x1571);
      put32(s, crc);
      put32(s, static_cast<std::uint32_t>(e.data.size()));
      put32(s, static_cast<std::uint32_t>(e.data.size()));
      put16(s, static_cast<std::uint32_t>(e.name.size()));
      put16(s, 0);
    };
    put32(out, 0x04034b50);
    common(out);
    out += e.name;
    out += e.data;
    put32(dir, 0x02014b50);
    put16(dir, 0x031e);  // made by Unix
    common(dir);
    put16(dir, 0);
    put16(dir, 0);
    put16(dir, 0);
    put32(dir, e.unix_mode << 16);
    put32(dir, offset);
    dir += e.name;
  }
  const std::uint32_t cd = static_cast<std::uint32_t>(out.size());
  out += dir;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(dir.size()));
  put32(out, cd);
  put16(out, 0);
  return out;
}

// An ARC archive of method-2 (stored) members; names are cut to 12.
inline std::string make_arc(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries) {
    out.push_back(0x1a);
    out.push_back(2);
    std::string name = e.name.substr(0, 12);
    name.resize(13, '\0');
    out += name;
    put32(out, static_cast<std::uint32_t>(e.data.size()));
    put16(out, 0x1571);
    put16(out, 0x6000);
    put16(out, crc16_update(0, e.data.data(), e.data.size()));
    put32(out, static_cast<std::uint32_t>(e.data.size()));
    out += e.data;
  }
  out.push_back(0x1a);
  out.push_back(0);
  return out;
}

// One -lh0- member with a level 0 header.
inline std::string lzh_level0(const Entry& e) {
  std::string h = "-lh0-";
  put32(h, static_cast<std::uint32_t>(e.data.size()));
  put32(h, static_cast<std::uint32_t>(e.data.size()));
  put16(h, 0x6000);
  put16(h, 0x1571);
  h.push_back(0x20);
  h.push_back(0);
  h.push_back(static_cast<char>(e.name.size()));
  h += e.name;
  put16(h, crc16_update(0, e.data.data(), e.data.size()));
  unsigned sum = 0;
  for (unsigned char c : h) sum += c;
  return std::string(1, static_cast<char>(h.size())) + static_cast<char>(sum & 0xff) + h + e.data;
}

// One -lh0- member with a level 1 header: the name in the base header, the
// folder in an extended header (counted in the packed size).
inline std::string lzh_level1(const Entry& e, const std::string& folder) {
  std::string ext;
  if (!folder.empty()) {
    put16(ext, static_cast<std::uint32_t>(folder.size() + 3));
    ext.push_back(0x02);
    for (char c : folder) ext.push_back(c == '/' ? static_cast<char>(0xff) : c);
  }
  put16(ext, 0);
  // The first size field belongs to the base header.
  const std::string first = ext.substr(0, 2), rest = ext.substr(2);
  std::string h = "-lh0-";
  put32(h, static_cast<std::uint32_t>(e.data.size() + rest.size()));
  put32(h, static_cast<std::uint32_t>(e.data.size()));
  put16(h, 0x6000);
  put16(h, 0x1571);
  h.push_back(0x20);
  h.push_back(1);
  h.push_back(static_cast<char>(e.name.size()));
  h += e.name;
  put16(h, crc16_update(0, e.data.data(), e.data.size()));
  h.push_back('U');
  h += first;
  unsigned sum = 0;
  for (unsigned char c : h) sum += c;
  return std::string(1, static_cast<char>(h.size())) + static_cast<char>(sum & 0xff) + h + rest +
         e.data;
}

// One -lh0- member (or, for a link, -lhd-) with a level 2 header holding
// the name, the folder and the Unix mode in extended headers.
inline std::string lzh_level2(const Entry& e, const std::string& folder) {
  const bool link = (e.unix_mode & S_IFMT) == S_IFLNK;
  std::string ext;
  auto add = [&](unsigned type, const std::string& body) {
    put16(ext, static_cast<std::uint32_t>(body.size() + 3));
    ext.push_back(static_cast<char>(type));
    ext += body;
  };
  add(0x01, link ? e.name + "|" + e.data : e.name);
  if (!folder.empty()) {
    std::string f;
    for (char c : folder) f.push_back(c == '/' ? static_cast<char>(0xff) : c);
    add(0x02, f);
  }
  std::string mode;
  put16(mode, e.unix_mode & 0xffff);
  add(0x50, mode);
  put16(ext, 0);
  const std::string data = link ? std::string() : e.data;
  std::string h;
  const std::uint32_t total = static_cast<std::uint32_t>(24 + ext.size());
  put16(h, total);
  h += link ? "-lhd-" : "-lh0-";
  put32(h, static_cast<std::uint32_t>(data.size()));
  put32(h, static_cast<std::uint32_t>(data.size()));
  put32(h, 631152000);  // 1990-01-01
  h.push_back(0x20);
  h.push_back(2);
  put16(h, crc16_update(0, data.data(), data.size()));
  h.push_back('U');
  return h + ext + data;
}

inline std::string lzh_end(std::string members) { return members + std::string(1, '\0'); }

}  // namespace archivers::testing
