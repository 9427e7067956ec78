#pragma once
// The archive formats the stand-ins handle, one row each: everything that
// differs from one format to the next (its reader and walk, what a stored
// member is, the reference tool that decodes its members and how to read
// that tool's verdicts, its listing and test texts, its writer for the
// personal archive) and the programs that work on it, with their switches,
// banners and messages. The stand-in, the test and the extraction take what
// they need from the row; none of them asks which format it is. A new
// archive format is one row here plus its reader.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archivers/bytes.h"
#include "platform/archivers/catalogue.h"
#include "platform/archivers/listing_styles.h"
#include "platform/archivers/output_format.h"
#include "platform/archivers/personal_writer.h"
#include "platform/archivers/repack.h"

namespace archivers {

enum class Operation { kList, kListSorted, kTest, kExtract, kAdd, kNone };

// A command word of a program; case does not matter.
struct Switch {
  std::string_view word{};  // lower case
  Operation operation = Operation::kNone;
};

// A name the program answers to (its personality) and what it prints of
// its own.
struct Personality {
  std::string_view name{};  // lower case, without .EXE
  std::span<const Switch> switches{};
  std::string_view prefix{};  // in front of its messages: "PKUNZIP: "
  std::string_view usage{};   // the one line of a command it does not know
  // What every output of an extraction or an add starts with: these lines,
  // then `searching` and the archive's shown name when `searching` is not
  // empty.
  std::span<const std::string_view> frame{};
  std::string_view searching{};
};

// A reference tool's argument vector: `before`, up to its first empty
// word, then the copy's path, then `after` when it is not empty.
struct ToolCommand {
  std::string_view before[6]{};
  std::string_view after{};
};

// The argument vector for the copy at `copy_path`.
std::vector<std::string> tool_argv(const ToolCommand& command, const std::string& copy_path);

struct FormatRow {
  Format format = Format::kZip;
  std::span<const Personality> personalities{};

  // Reading.
  Catalogue (*read)(Bytes bytes, const LetGo& let_go) = nullptr;
  // The walk a listing makes (it needs no more than the members' lines).
  WalkEnd (*list_walk)(Bytes bytes, const OnMember& on_member, const LetGo& let_go) = nullptr;
  // Its listing can come in order of the names.
  bool sortable = false;
  // An extraction's one member picked without reading them all (see
  // pick_zip_member); null when the format has no such shortcut.
  bool (*pick)(Bytes bytes, const std::function<bool(const Member&)>& wanted,
               Member& found) = nullptr;
  Repacked (*repack)(const std::vector<const Member*>& members) = nullptr;

  // What a member's header alone says.
  bool (*is_stored)(const Member& m) = nullptr;
  // A header no data can live up to (damaged before any tool sees it);
  // null when the format has none.
  bool (*claims_too_much)(const Member& m) = nullptr;
  // Members as large as this or larger are more than the tool takes
  // (unsupported); 0 for no limit.
  std::uint64_t tool_size_limit = 0;
  // A link is a member holding its target's text, tested good and
  // extracted as that text (otherwise links go to the tool as any member).
  bool links_hold_text = false;
  // Members the stand-in tests and extracts itself, without the tool: stored
  // ones (their data are the member) and deflated ones (see
  // member_inflate.h); null when the tool does them all.
  bool (*done_here)(const Member& m) = nullptr;
  // The checksum its headers hold, continued over more bytes (from 0).
  std::uint32_t (*crc)(std::uint32_t crc, const void* data, std::size_t length) = nullptr;

  // The reference tool. `judge`, when not null, gives verdicts first (see
  // judge_zip); members it leaves untested go on to `test_command`, whose
  // output `read_verdicts` reads. The extraction's tool writes the member
  // to its standard output; when `exit_status_counts`, its exit status must
  // be 0 as well.
  std::vector<Condition> (*judge)(Bytes bytes, const std::vector<const Member*>& members) = nullptr;
  ToolCommand test_command{};
  void (*read_verdicts)(std::string_view output, std::vector<Condition>& found) = nullptr;
  ToolCommand extract_command{};
  bool exit_status_counts = false;

  // Texts.
  const ListingStyle* listing = nullptr;
  std::string (*test_text)(std::string_view archive, const std::vector<TestRow>& rows) = nullptr;
  // A listing's output for an archive that is not there (by its argument)
  // or not readable (by its shown name).
  std::string (*missing)(std::string_view argument) = nullptr;
  std::string (*unreadable)(std::string_view archive) = nullptr;
  // An extraction's for an archive that is not there; null: the frame and
  // the personality's "can't find:" line.
  std::string (*extract_missing)(std::string_view argument) = nullptr;

  // Adding a file to the personal archive.
  AddOutcome (*add)(const std::string& archive_path, const std::string& file_path) = nullptr;
  // For a format the stand-in writes itself (add_to_own_archive): one
  // stored member, and the archive's closing bytes. Null and empty for one
  // written by a tool.
  std::string (*stored_member)(const std::string& name, const std::string& data, std::uint16_t date,
                               std::uint16_t time) = nullptr;
  std::string_view closing{};
};

std::span<const FormatRow> format_rows();
const FormatRow& format_row(Format format);

}  // namespace archivers
