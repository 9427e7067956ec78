#include "platform/archivers/stand_in.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/archivers/arc_reader.h"
#include "platform/archivers/listing.h"
#include "platform/archivers/lzh_reader.h"
#include "platform/archivers/mapped_file.h"
#include "platform/archivers/member_names.h"
#include "platform/archivers/operations.h"
#include "platform/archivers/output_format.h"
#include "platform/archivers/personal_writer.h"
#include "platform/archivers/zip_reader.h"
#include "platform/dos/ascii.h"
#include "platform/dos/runner.h"

namespace archivers {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kPkzipBanner =
    "PKZIP  ZIP compression utility  version 1.10 for this host";

enum class Operation { kList, kListSorted, kTest, kExtract, kAdd, kNone };

struct SwitchRow {
  Personality personality;
  std::string_view word;  // lower case
  Operation operation;
};

// Each personality's command words; case does not matter.
constexpr SwitchRow kSwitches[] = {
    {Personality::kPkunzip, "-v", Operation::kList},
    {Personality::kPkunzip, "-vn", Operation::kListSorted},
    {Personality::kPkunzip, "-t", Operation::kTest},
    {Personality::kPkunzip, "-x", Operation::kExtract},
    {Personality::kPkunzip, "-e", Operation::kExtract},
    {Personality::kPkzip, "-u", Operation::kAdd},
    {Personality::kPkzip, "-a", Operation::kAdd},
    {Personality::kPkzip, "-v", Operation::kList},
    {Personality::kPak, "v", Operation::kList},
    {Personality::kPak, "l", Operation::kList},
    {Personality::kPak, "t", Operation::kTest},
    {Personality::kPak, "e", Operation::kExtract},
    {Personality::kPak, "x", Operation::kExtract},
    {Personality::kPak, "u", Operation::kAdd},
    {Personality::kPak, "a", Operation::kAdd},
    {Personality::kIce, "l", Operation::kList},
    {Personality::kIce, "v", Operation::kList},
    {Personality::kIce, "t", Operation::kTest},
    {Personality::kIce, "x", Operation::kExtract},
    {Personality::kIce, "e", Operation::kExtract},
    {Personality::kIce, "a", Operation::kAdd},
    {Personality::kIce, "u", Operation::kAdd},
};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

Operation operation_of(Personality p, std::string_view word) {
  const std::string w = lower(word);
  for (const SwitchRow& row : kSwitches) {
    if (row.personality == p && row.word == w) return row.operation;
  }
  return Operation::kNone;
}

Format format_of(Personality p) {
  switch (p) {
    case Personality::kPak:
      return Format::kArc;
    case Personality::kIce:
      return Format::kLzh;
    default:
      return Format::kZip;
  }
}

void put_line(std::string& out, std::string_view text) {
  out.append(text);
  out.append(kCrLf);
}

// The archive's name as the banners and its own test rows show it: its last
// path part, upper case. A control character (a line end would move every
// line after it) or a comma (which ends a field of a test row) in a host
// file name is shown as "_".
std::string shown_name(const std::string& argument) {
  const std::size_t cut = argument.find_last_of("\\/:");
  std::string name =
      dos::ascii_upper(cut == std::string::npos ? argument : argument.substr(cut + 1));
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 32 || c == ',' || c == 127) c = '_';
  }
  return name;
}

// The opened archive, or why it could not be opened.
struct Opened {
  MappedFile file;
  Catalogue cat;
  bool found = false;
};

// `named`: every member gets its DOS name (an extraction names them only
// when it must, see find_wanted).
// `wanted`: the one member an extraction asks for. A ZIP member that shows
// its own name is then picked from the directory alone (see
// pick_zip_member) and is the catalogue's only member.
void open_archive(Format format, const std::string& host_path, Opened& opened, bool named = true,
                  const std::string* wanted = nullptr) {
  opened.found = opened.file.open(host_path);
  if (!opened.found) return;
  Member picked;
  if (format == Format::kZip && wanted != nullptr && is_valid_dos_name(*wanted) &&
      pick_zip_member(
          opened.file.bytes(), [wanted](const Member& m) { return has_own_name(m, *wanted); },
          picked)) {
    opened.cat.format = Format::kZip;
    opened.cat.readable = true;
    opened.cat.members.push_back(std::move(picked));
    return;
  }
  switch (format) {
    case Format::kZip:
      opened.cat = read_zip(opened.file.bytes());
      break;
    case Format::kLzh:
      opened.cat = read_lzh(opened.file.bytes());
      break;
    case Format::kArc:
      opened.cat = read_arc(opened.file.bytes());
      break;
  }
  if (named) assign_dos_names(opened.cat.members);
}

// The member shown as `wanted`. Most often it shows its own file name and
// is found without naming the others; only an alias (or no such member)
// needs every member's DOS name, given once.
const Member* find_wanted(Catalogue& cat, const std::string& wanted, bool& named) {
  if (!named) {
    if (const Member* m = find_member_by_own_name(cat.members, wanted)) return m;
    assign_dos_names(cat.members);
    named = true;
  }
  return find_member(cat.members, wanted);
}

// The frame that every output of the personality starts with.
void frame(Personality p, const std::string& archive, std::string& out) {
  switch (p) {
    case Personality::kPkunzip:
      put_line(out, zip_banner(1));
      put_line(out, zip_banner(2));
      put_line(out, "");
      put_line(out, "Searching ZIP: " + archive);
      break;
    case Personality::kPkzip:
      put_line(out, kPkzipBanner);
      put_line(out, "");
      break;
    case Personality::kPak:
      put_line(out, pak_banner());
      break;
    case Personality::kIce:
      put_line(out, ice_banner(1));
      put_line(out, ice_banner(2));
      break;
    case Personality::kUnknown:
      break;
  }
}

std::string prefix_of(Personality p) {
  switch (p) {
    case Personality::kPkunzip:
      return "PKUNZIP: ";
    case Personality::kPkzip:
      return "PKZIP: ";
    case Personality::kPak:
      return "PAK: ";
    case Personality::kIce:
      return "ICE: ";
    case Personality::kUnknown:
      break;
  }
  return "";
}

int list(Personality p, const std::string& argument, const std::string& host, bool sorted,
         std::string& out, const Flush& flush) {
  const Format format = format_of(p);
  MappedFile file;
  const bool found = file.open(host, true);
  const std::string name = shown_name(argument);
  WalkEnd end;
  // The archive's bytes are not wanted after their headers: the pages read
  // are let go as the listing goes.
  if (found) {
    end = list_archive(
        format, file.bytes(), name, sorted, [&file] { file.release_pages(); }, out, flush);
  }
  if (end.readable) return 0;
  if (format == Format::kZip) {
    out += found ? zip_unreadable(name) : zip_missing(argument);
  } else if (format == Format::kArc) {
    out += found ? pak_unreadable(name) : pak_missing(argument);
  } else {
    out += ice_failure();
  }
  return 1;
}

int test(Personality p, const std::string& argument, const std::string& host, std::string& out) {
  const Format format = format_of(p);
  Opened a;
  open_archive(format, host, a);
  const std::string name = shown_name(argument);
  std::vector<TestRow> rows;
  if (!a.found) {
    rows.push_back({name.substr(0, 12), Condition::kMissing});
  } else if (!a.cat.readable) {
    rows.push_back({name.substr(0, 12), Condition::kDamaged});
  } else {
    rows = test_members(a.cat, a.file.bytes());
    // A damaged header cuts the archive short: say so in a row of its own.
    if (a.cat.damaged_tail) rows.push_back({name.substr(0, 12), Condition::kDamaged});
    // An archive without members (or with folders only) still gives the one
    // row that a reader of the test output takes before it looks for the end.
    if (rows.empty()) rows.push_back({name.substr(0, 12), Condition::kOk});
  }
  switch (format) {
    case Format::kZip:
      out += zip_test(name, rows);
      break;
    case Format::kArc:
      out += pak_test(rows);
      break;
    case Format::kLzh:
      out += ice_test(rows);
      break;
  }
  for (const TestRow& r : rows) {
    if (r.condition != Condition::kOk) return 1;
  }
  return 0;
}

int extract(Personality p, const std::string& argument, const std::string& host,
            const std::vector<std::string>& members, std::string& out) {
  const Format format = format_of(p);
  Opened a;
  open_archive(format, host, a, false, members.size() == 1 ? &members[0] : nullptr);
  bool named = false;
  const std::string name = shown_name(argument);
  const std::string prefix = prefix_of(p);
  if (!a.found) {
    if (format == Format::kZip) {
      out += zip_missing(argument);
    } else if (format == Format::kArc) {
      out += pak_missing(argument);
    } else {
      frame(p, name, out);
      put_line(out, prefix + "can't find: " + argument);
    }
    return 1;
  }
  frame(p, name, out);
  if (!a.cat.readable) {
    put_line(out, prefix + name + " is not an archive or is damaged");
    return 1;
  }
  int status = 0;
  for (const std::string& wanted : members) {
    const Member* m = find_wanted(a.cat, wanted, named);
    if (m == nullptr) {
      put_line(out, prefix + "no file matches: " + wanted);
      status = 1;
      continue;
    }
    const ExtractOutcome done = extract_member(a.cat, a.file.bytes(), *m, wanted);
    if (done.ok) {
      put_line(out, "  Extracting: " + wanted);
    } else {
      put_line(out, prefix + done.message);
      if (status != dos::kExitNoRoom) status = done.no_room ? dos::kExitNoRoom : 1;
    }
  }
  return status;
}

int add(Personality p, const std::string& argument, const std::string& host,
        const std::vector<std::string>& files, const PathResolver& resolve, std::string& out) {
  const Format format = format_of(p);
  frame(p, shown_name(argument), out);
  const std::string prefix = prefix_of(p);
  int status = 0;
  for (const std::string& file : files) {
    const std::string file_host = resolve(file);
    const AddOutcome done = format == Format::kZip ? add_to_zip(host, file_host)
                                                   : add_to_own_archive(format, host, file_host);
    if (done.ok) {
      put_line(out, "  Adding: " + done.stored_name);
    } else {
      put_line(out, prefix + done.message);
      if (status != dos::kExitNoRoom) status = done.no_room ? dos::kExitNoRoom : 1;
    }
  }
  return status;
}

void usage(Personality p, std::string& out) {
  switch (p) {
    case Personality::kPkunzip:
      put_line(out, "usage: PKUNZIP -v[n] | -t | -x | -e ARCHIVE [MEMBER...]");
      break;
    case Personality::kPkzip:
      put_line(out, "usage: PKZIP -u ARCHIVE FILE...");
      break;
    case Personality::kPak:
      put_line(out, "usage: PAK v | t | e | u ARCHIVE [MEMBER...]");
      break;
    case Personality::kIce:
      put_line(out, "usage: ICE l | T | X | A ARCHIVE [MEMBER...]");
      break;
    case Personality::kUnknown:
      put_line(out, "run as pkunzip, pkzip, pak or ice");
      break;
  }
}

}  // namespace

Personality personality_of(std::string_view program) {
  const std::size_t cut = program.find_last_of("/\\");
  std::string name = lower(cut == std::string_view::npos ? program : program.substr(cut + 1));
  if (name.size() > 4 && name.substr(name.size() - 4) == ".exe") name.resize(name.size() - 4);
  if (name == "pkunzip") return Personality::kPkunzip;
  if (name == "pkzip") return Personality::kPkzip;
  if (name == "pak") return Personality::kPak;
  if (name == "ice") return Personality::kIce;
  return Personality::kUnknown;
}

int run_stand_in(Personality p, const std::vector<std::string>& args, const PathResolver& resolve,
                 std::string& out, const Flush& flush) {
  const Operation op =
      (p == Personality::kUnknown || args.size() < 2) ? Operation::kNone : operation_of(p, args[0]);
  const bool needs_names = op == Operation::kExtract || op == Operation::kAdd;
  if (op == Operation::kNone || (needs_names && args.size() < 3)) {
    usage(p, out);
    return 1;
  }
  const std::string& archive = args[1];
  const std::string host = resolve(archive);
  const std::vector<std::string> names(args.begin() + 2, args.end());
  switch (op) {
    case Operation::kList:
      return list(p, archive, host, false, out, flush);
    case Operation::kListSorted:
      return list(p, archive, host, true, out, flush);
    case Operation::kTest:
      return test(p, archive, host, out);
    case Operation::kExtract:
      return extract(p, archive, host, names, out);
    case Operation::kAdd:
      return add(p, archive, host, names, resolve, out);
    case Operation::kNone:
      break;
  }
  return 1;
}

}  // namespace archivers
