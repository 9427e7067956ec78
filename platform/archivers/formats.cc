#include "platform/archivers/formats.h"

#include "platform/archivers/arc_reader.h"
#include "platform/archivers/banners.h"
#include "platform/archivers/crc.h"
#include "platform/archivers/lzh_reader.h"
#include "platform/archivers/tool_verdicts.h"
#include "platform/archivers/zip_judge.h"
#include "platform/archivers/zip_reader.h"

namespace archivers {

namespace {

// ZIP: PKUNZIP lists, tests and extracts, PKZIP adds and lists.

constexpr Switch kPkunzipSwitches[] = {{"-v", Operation::kList},
                                       {"-vn", Operation::kListSorted},
                                       {"-t", Operation::kTest},
                                       {"-x", Operation::kExtract},
                                       {"-e", Operation::kExtract}};
constexpr std::string_view kPkunzipFrame[] = {kZipBanner[0], kZipBanner[1], ""};
constexpr Switch kPkzipSwitches[] = {
    {"-u", Operation::kAdd}, {"-a", Operation::kAdd}, {"-v", Operation::kList}};
constexpr std::string_view kPkzipFrame[] = {kPkzipBanner, ""};

constexpr Personality kZipPersonalities[] = {
    {.name = "pkunzip",
     .switches = kPkunzipSwitches,
     .prefix = "PKUNZIP: ",
     .usage = "usage: PKUNZIP -v[n] | -t | -x | -e ARCHIVE [MEMBER...]",
     .frame = kPkunzipFrame,
     .searching = "Searching ZIP: "},
    {.name = "pkzip",
     .switches = kPkzipSwitches,
     .prefix = "PKZIP: ",
     .usage = "usage: PKZIP -u ARCHIVE FILE...",
     .frame = kPkzipFrame},
};

// A listing looks at no ZIP member's local header.
WalkEnd zip_list_walk(Bytes bytes, const OnMember& on_member, const LetGo& let_go) {
  return walk_zip(bytes, on_member, let_go, false);
}

bool zip_stored(const Member& m) { return m.method == 0; }

// Stored and deflated members are done here, but for those unzip would
// skip: a version needed above its own 4.5, or a member made on VMS.
constexpr std::uint16_t kUnzipVersion = 45;
constexpr std::uint16_t kVmsHost = 2;

bool zip_done_here(const Member& m) {
  const bool unzip_takes_it =
      (m.version_needed & 0xff) <= kUnzipVersion && (m.version_needed >> 8) != kVmsHost;
  return unzip_takes_it && (m.method == 0 || m.method == 8);
}

// Shrink, reduce and implode (ZIP methods 1 to 6) do not mark their own end:
// a decoder runs until it has made the length the header gives. None of them
// can make more than about 7,300 bytes of one packed byte (shrink's longest
// string for its shortest code), so a header that claims more is damaged, and
// handing it to unzip would only spin for the better part of a minute.
constexpr std::uint64_t kOldMethodMaxRatio = 8192;

bool zip_claims_too_much(const Member& m) {
  return m.method >= 1 && m.method <= 6 && m.length / kOldMethodMaxRatio > m.packed;
}

// ARC and PAK: PAK does it all.

constexpr Switch kPakSwitches[] = {{"v", Operation::kList},    {"l", Operation::kList},
                                   {"t", Operation::kTest},    {"e", Operation::kExtract},
                                   {"x", Operation::kExtract}, {"u", Operation::kAdd},
                                   {"a", Operation::kAdd}};
constexpr std::string_view kPakFrame[] = {kPakBanner};
constexpr Personality kArcPersonalities[] = {
    {.name = "pak",
     .switches = kPakSwitches,
     .prefix = "PAK: ",
     .usage = "usage: PAK v | t | e | u ARCHIVE [MEMBER...]",
     .frame = kPakFrame},
};

bool arc_stored(const Member& m) { return m.method == 1 || m.method == 2; }

// LZH: ICE does it all.

constexpr Switch kIceSwitches[] = {{"l", Operation::kList},    {"v", Operation::kList},
                                   {"t", Operation::kTest},    {"x", Operation::kExtract},
                                   {"e", Operation::kExtract}, {"a", Operation::kAdd},
                                   {"u", Operation::kAdd}};
constexpr std::string_view kIceFrame[] = {kIceBanner[0], kIceBanner[1]};
constexpr Personality kLzhPersonalities[] = {
    {.name = "ice",
     .switches = kIceSwitches,
     .prefix = "ICE: ",
     .usage = "usage: ICE l | T | X | A ARCHIVE [MEMBER...]",
     .frame = kIceFrame},
};

bool lzh_stored(const Member& m) { return m.method_id == "-lh0-" || m.method_id == "-lz4-"; }

std::uint32_t crc16_of(std::uint32_t crc, const void* data, std::size_t length) {
  return crc16_update(static_cast<std::uint16_t>(crc), data, length);
}

// ICE prints nothing but a line end for an archive it cannot list.
std::string ice_nothing(std::string_view) { return ice_failure(); }

// The PAK and ICE test outputs do not name the archive.
std::string pak_test_text(std::string_view, const std::vector<TestRow>& rows) {
  return pak_test(rows);
}
std::string ice_test_text(std::string_view, const std::vector<TestRow>& rows) {
  return ice_test(rows);
}

AddOutcome add_to_arc(const std::string& archive, const std::string& file) {
  return add_to_own_archive(Format::kArc, archive, file);
}
AddOutcome add_to_lzh(const std::string& archive, const std::string& file) {
  return add_to_own_archive(Format::kLzh, archive, file);
}

// The extraction's member of the copy: its first ("00001", see repack.h).
constexpr std::string_view kFirstCopied = "00001";

constexpr FormatRow kRows[] = {
    {.format = Format::kZip,
     .personalities = kZipPersonalities,
     .read = read_zip,
     .list_walk = zip_list_walk,
     .sortable = true,
     .pick = pick_zip_member,
     .repack = repack_zip,
     .is_stored = zip_stored,
     .claims_too_much = zip_claims_too_much,
     .tool_size_limit = 0xffffffffu,  // unzip's 32-bit sizes (and our copy's)
     .done_here = zip_done_here,
     .crc = crc32_update,
     .judge = judge_zip,
     .test_command = {{"unzip", "-t"}},
     .read_verdicts = unzip_verdicts,
     .extract_command = {{"unzip", "-p", "-qq"}, kFirstCopied},
     .exit_status_counts = true,
     .listing = &kZipListing,
     .test_text = zip_test,
     .missing = zip_missing,
     .unreadable = zip_unreadable,
     .extract_missing = zip_missing,
     .add = add_to_zip},
    {.format = Format::kArc,
     .personalities = kArcPersonalities,
     .read = read_arc,
     .list_walk = walk_arc,
     .repack = repack_arc,
     .is_stored = arc_stored,
     .done_here = arc_stored,
     .crc = crc16_of,
     .test_command = {{"lsar", "-t"}},
     .read_verdicts = lsar_verdicts,
     // Index 0 is the copy's empty placeholder (see repack.h).
     .extract_command = {{"unar", "-nr", "-i", "-o", "-"}, "1"},
     .listing = &kPakListing,
     .test_text = pak_test_text,
     .missing = pak_missing,
     .unreadable = pak_unreadable,
     .extract_missing = pak_missing,
     .add = add_to_arc,
     .stored_member = arc_stored_member,
     .closing = std::string_view("\x1a\0", 2)},
    {.format = Format::kLzh,
     .personalities = kLzhPersonalities,
     .read = read_lzh,
     .list_walk = walk_lzh,
     .repack = repack_lzh,
     .is_stored = lzh_stored,
     .links_hold_text = true,
     .done_here = lzh_stored,
     .crc = crc16_of,
     .test_command = {{"lhasa", "t"}},
     .read_verdicts = lhasa_verdicts,
     .extract_command = {{"lhasa", "pq"}, kFirstCopied},
     .listing = &kIceListing,
     .test_text = ice_test_text,
     .missing = ice_nothing,
     .unreadable = ice_nothing,
     .add = add_to_lzh,
     .stored_member = lzh_stored_member,
     .closing = std::string_view("\0", 1)},
};

}  // namespace

std::vector<std::string> tool_argv(const ToolCommand& command, const std::string& copy_path) {
  std::vector<std::string> argv;
  for (const std::string_view word : command.before) {
    if (word.empty()) break;
    argv.emplace_back(word);
  }
  argv.push_back(copy_path);
  if (!command.after.empty()) argv.emplace_back(command.after);
  return argv;
}

std::span<const FormatRow> format_rows() { return kRows; }

const FormatRow& format_row(Format format) {
  for (const FormatRow& row : kRows) {
    if (row.format == format) return row;
  }
  return kRows[0];
}

}  // namespace archivers
