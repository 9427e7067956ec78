#include "platform/archivers/stand_in.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/archivers/listing.h"
#include "platform/archivers/mapped_file.h"
#include "platform/archivers/member_names.h"
#include "platform/archivers/operations.h"
#include "platform/archivers/output_format.h"
#include "platform/archivers/personal_writer.h"
#include "platform/dos/ascii.h"
#include "platform/dos/runner.h"

namespace archivers {

namespace {

constexpr std::string_view kCrLf = "\r\n";

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

Operation operation_of(const Personality& p, std::string_view word) {
  const std::string w = lower(word);
  for (const Switch& s : p.switches) {
    if (s.word == w) return s.operation;
  }
  return Operation::kNone;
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
// `wanted`: the one member an extraction asks for. Where the format's row
// can pick it (see pick_zip_member), a member that shows its own name is
// then picked alone and is the catalogue's only member.
// `let_go`: the pages read are let go as the reader goes (a test, which
// goes over every member, reads them again one by one).
void open_archive(const FormatRow& row, const std::string& host_path, Opened& opened,
                  bool named = true, const std::string* wanted = nullptr, bool let_go = false) {
  opened.found = opened.file.open(host_path, let_go);
  if (!opened.found) return;
  Member picked;
  if (row.pick != nullptr && wanted != nullptr && is_valid_dos_name(*wanted) &&
      row.pick(
          opened.file.bytes(), [wanted](const Member& m) { return has_own_name(m, *wanted); },
          picked)) {
    opened.cat.format = row.format;
    opened.cat.readable = true;
    opened.cat.members.push_back(std::move(picked));
    return;
  }
  const MappedFile& file = opened.file;
  opened.cat = row.read(file.bytes(), let_go ? LetGo([&file] { file.release_pages(); }) : LetGo());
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

// The frame that every output of an extraction or an add starts with.
void frame(const Personality& p, const std::string& archive, std::string& out) {
  for (const std::string_view line : p.frame) put_line(out, line);
  if (!p.searching.empty()) put_line(out, std::string(p.searching) + archive);
}

int list(const Identity& who, const std::string& argument, const std::string& host, bool sorted,
         std::string& out, const Flush& flush) {
  const FormatRow& row = *who.row;
  MappedFile file;
  const bool found = file.open(host, true);
  const std::string name = shown_name(argument);
  WalkEnd end;
  // The archive's bytes are not wanted after their headers: the pages read
  // are let go as the listing goes.
  if (found) {
    end = list_archive(
        row.format, file.bytes(), name, sorted, [&file] { file.release_pages(); }, out, flush);
  }
  if (end.readable) return 0;
  out += found ? row.unreadable(name) : row.missing(argument);
  return 1;
}

// The test's rows: one a member, or one for the archive as a whole.
std::vector<TestRow> test_rows(const Opened& a, const std::string& name) {
  if (!a.found) return {{name.substr(0, 12), Condition::kMissing}};
  if (!a.cat.readable) return {{name.substr(0, 12), Condition::kDamaged}};
  std::vector<TestRow> rows = test_members(a.cat, a.file.bytes(), [&a] { a.file.release_pages(); });
  // A damaged header cuts the archive short: say so in a row of its own.
  if (a.cat.damaged_tail) rows.push_back({name.substr(0, 12), Condition::kDamaged});
  // An archive without members (or with folders only) still gives the one
  // row that a reader of the test output takes before it looks for the end.
  if (rows.empty()) rows.push_back({name.substr(0, 12), Condition::kOk});
  return rows;
}

int test(const Identity& who, const std::string& argument, const std::string& host,
         std::string& out) {
  Opened a;
  open_archive(*who.row, host, a, true, nullptr, true);
  const std::string name = shown_name(argument);
  const std::vector<TestRow> rows = test_rows(a, name);
  // The rows hold all the text needs: the catalogue goes before it is made.
  std::vector<Member>().swap(a.cat.members);
  out += who.row->test_text(name, rows);
  for (const TestRow& r : rows) {
    if (r.condition != Condition::kOk) return 1;
  }
  return 0;
}

int extract(const Identity& who, const std::string& argument, const std::string& host,
            const std::vector<std::string>& members, std::string& out) {
  const FormatRow& row = *who.row;
  const Personality& p = *who.personality;
  Opened a;
  open_archive(row, host, a, false, members.size() == 1 ? &members[0] : nullptr);
  bool named = false;
  const std::string name = shown_name(argument);
  const std::string prefix(p.prefix);
  if (!a.found) {
    if (row.extract_missing != nullptr) {
      out += row.extract_missing(argument);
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

int add(const Identity& who, const std::string& argument, const std::string& host,
        const std::vector<std::string>& files, const PathResolver& resolve, std::string& out) {
  frame(*who.personality, shown_name(argument), out);
  const std::string prefix(who.personality->prefix);
  int status = 0;
  for (const std::string& file : files) {
    const AddOutcome done = who.row->add(host, resolve(file));
    if (done.ok) {
      put_line(out, "  Adding: " + done.stored_name);
    } else {
      put_line(out, prefix + done.message);
      if (status != dos::kExitNoRoom) status = done.no_room ? dos::kExitNoRoom : 1;
    }
  }
  return status;
}

// "run as pkunzip, pkzip, pak or ice": every name in the table.
void names_line(std::string& out) {
  std::vector<std::string_view> names;
  for (const FormatRow& row : format_rows()) {
    for (const Personality& p : row.personalities) names.push_back(p.name);
  }
  std::string line = "run as";
  for (std::size_t i = 0; i < names.size(); ++i) {
    line += i == 0 ? " " : i + 1 == names.size() ? " or " : ", ";
    line += names[i];
  }
  put_line(out, line);
}

}  // namespace

Identity personality_of(std::string_view program) {
  const std::size_t cut = program.find_last_of("/\\");
  std::string name = lower(cut == std::string_view::npos ? program : program.substr(cut + 1));
  if (name.size() > 4 && name.substr(name.size() - 4) == ".exe") name.resize(name.size() - 4);
  for (const FormatRow& row : format_rows()) {
    for (const Personality& p : row.personalities) {
      if (p.name == name) return {&row, &p};
    }
  }
  return {};
}

int run_stand_in(const Identity& who, const std::vector<std::string>& args,
                 const PathResolver& resolve, std::string& out, const Flush& flush) {
  if (who.personality == nullptr) {
    names_line(out);
    return 1;
  }
  const Operation op = args.size() < 2 ? Operation::kNone : operation_of(*who.personality, args[0]);
  const bool needs_names = op == Operation::kExtract || op == Operation::kAdd;
  if (op == Operation::kNone || (needs_names && args.size() < 3)) {
    put_line(out, who.personality->usage);
    return 1;
  }
  const std::string& archive = args[1];
  const std::string host = resolve(archive);
  const std::vector<std::string> names(args.begin() + 2, args.end());
  switch (op) {
    case Operation::kList:
      return list(who, archive, host, false, out, flush);
    case Operation::kListSorted:
      return list(who, archive, host, true, out, flush);
    case Operation::kTest:
      return test(who, archive, host, out);
    case Operation::kExtract:
      return extract(who, archive, host, names, out);
    case Operation::kAdd:
      return add(who, archive, host, names, resolve, out);
    case Operation::kNone:
      break;
  }
  return 1;
}

}  // namespace archivers
