/*
 * Lists an archive in two walks over the same bytes. The first gives the namer the stored name of
 * each member that is not a directory; the second asks it for the DOS name and passes the member
 * on to the writer, either at once or, for a sorted listing, by way of a vector of Lines. The
 * result returned is that of the first walk.
 */
#include "platform/archivers/listing.h"

#include <algorithm>
#include <vector>

#include "platform/archivers/formats.h"
#include "platform/archivers/member_names.h"

namespace archivers {

namespace {

// What a sorted listing keeps of a member until its line is written: 48
// bytes, where the member's record is more than twice that.
struct Line {
  std::uint64_t length = 0, packed = 0;
  std::uint32_t crc = 0;
  int method = 0;
  std::uint16_t dos_date = 0, dos_time = 0, flags = 0;
  std::uint8_t attributes = 0;
  ShortText<13> dos_name;
};

Line line_of(const Member& m, ShortText<13> dos_name) {
  Line l;
  l.length = m.length;
  l.packed = m.packed;
  l.crc = m.crc;
  l.method = m.method;
  l.dos_date = m.dos_date;
  l.dos_time = m.dos_time;
  l.flags = m.flags;
  l.attributes = m.attributes;
  l.dos_name = dos_name;
  return l;
}

// Sets only the fields a Line keeps, so a field that a listing style is to read in a sorted
// listing has to be in Line and line_of as well as here.
void as_member(const Line& l, Member& m) {
  m.length = l.length;
  m.packed = l.packed;
  m.crc = l.crc;
  m.method = l.method;
  m.dos_date = l.dos_date;
  m.dos_time = l.dos_time;
  m.flags = l.flags;
  m.attributes = l.attributes;
}

}  // namespace

WalkEnd list_archive(Format format, Bytes bytes, std::string_view archive, bool sorted,
                     const LetGo& let_go, std::string& out, const Flush& flush) {
  const FormatRow& row = format_row(format);
  const auto walk = row.list_walk;
  DosNamer namer;
  const WalkEnd end = walk(
      bytes,
      [&namer](const Member& m, std::string_view) {
        // Directories are skipped by the same test in both walks, so the names asked for later are
        // those noted here.
        if (!m.is_dir) namer.note(m.stored_name);
      },
      let_go);
  if (let_go) let_go();
  if (!end.readable) return end;
  ListingWriter writer(format, archive, namer.noted(), out, flush);
  if (!sorted || !row.sortable) {
    walk(
        bytes,
        [&](const Member& m, std::string_view) {
          if (!m.is_dir) writer.member(m, namer.name(m.stored_name));
        },
        let_go);
  } else {
    std::vector<Line> lines;
    lines.reserve(namer.noted());
    walk(
        bytes,
        [&](const Member& m, std::string_view) {
          if (!m.is_dir) lines.push_back(line_of(m, namer.name(m.stored_name)));
        },
        let_go);
    // No two members are shown under names that differ only in case, so
    // the order needs no tie-break.
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
      return before_ignoring_case(a.dos_name, b.dos_name);
    });
    // One Member serves the whole loop, since as_member overwrites the same fields for each line.
    Member m;
    for (const Line& l : lines) {
      as_member(l, m);
      writer.member(m, l.dos_name);
    }
  }
  if (let_go) let_go();
  writer.finish();
  return end;
}

}  // namespace archivers
