/*
 * Takes a typed archive name from its first classification to the final verdict on its record. No
 * state is kept between the functions, so the caller carries the name and the found record from
 * one to the next. All four searches end in the ByteSource form that decodes into a caller's
 * record; the others open the file first or wrap the result in an optional. A refusal travels as
 * an enumerator and becomes words only in refusal_text.
 */
#include "door/filebase/archive_lookup.h"

#include <algorithm>
#include <array>

#include "platform/dos/ascii.h"

namespace door {

namespace {

constexpr std::array<std::string_view, 3> kViewableEndings = {".ZIP", ".ICE", ".PAK"};
constexpr std::string_view kPersonalPrefix = "MYFILE";

// Rows are found by their enumerator, not by position, so their order is free.
struct RefusalRow {
  Refusal refusal;
  const char* before;  // shown before the name
  bool with_name;
  const char* after;  // shown after the name
};

// One row a refusal: the text around the typed name.
constexpr RefusalRow kRefusals[] = {
    {Refusal::invalid_name, "", true, " - Invalid ARChive filename"},
    {Refusal::same_archive, "Same compress file, NO ACTION REQUIRE", false, ""},
    {Refusal::not_found, "", true, " do not exist."},
    {Refusal::no_access, " you dont have access to this file.", false, ""},
    {Refusal::not_available, "", true, " is not available at this time."},
    {Refusal::wrong_password, "SECURITY VIOLATION - incorrect password for ", true, ""},
    {Refusal::not_online, "", true, " is not available on-line.  SysOp will be notify"},
};

AccessVerdict refuse(Refusal refusal) { return {AccessVerdict::Kind::refuse, refusal}; }

}  // namespace

bool valid_archive_name(std::string_view name) {
  // Five is one character plus a four-character ending; twelve is eight plus the ending.
  if (name.size() < 5 || name.size() > 12) return false;
  if (std::count(name.begin(), name.end(), '.') != 1) return false;
  // Each ending holds its own dot, so with one dot in all it must be the ending's: "A.B.ZIP" has
  // already failed. Lower-case endings do not match.
  return std::any_of(kViewableEndings.begin(), kViewableEndings.end(),
                     [&](std::string_view ending) { return name.ends_with(ending); });
}

NameStep evaluate_name(std::string_view typed, std::string_view archive_name) {
  if (typed == "L") return NameStep::list_areas;
  if (typed == "M") return NameStep::main_menu;
  // Stands before the empty test, so an empty name counts as the same archive while archive_name
  // is empty too.
  if (typed == archive_name) return NameStep::same_archive;
  if (typed.empty()) return NameStep::keep_typing;
  if (valid_archive_name(typed)) return NameStep::search;
  return NameStep::invalid;
}

bool find_archive_record(ByteSource& filespec, std::string_view name, FoundRecord& out) {
  FilespecReader reader(filespec);
  const NameMatcher matches(name);
  while (auto raw = reader.next()) {
    // Compared on the raw bytes, so only the matching record is decoded; on a miss `out` keeps
    // what it held.
    if (matches(raw->bytes)) {
      out.number = raw->number;
      decode_filespec_record(raw->bytes, out.record);
      return true;
    }
  }
  return false;
}

bool find_archive_record(const dos::Dos& dos, std::string_view filespec_dir, std::string_view name,
                         FoundRecord& out) {
  FilespecFile file(dos, filespec_path(filespec_dir));
  return find_archive_record(file, name, out);
}

std::optional<FoundRecord> find_archive_record(ByteSource& filespec, std::string_view name) {
  // Starts engaged so that the record is decoded straight into the result; a miss empties it
  // again.
  std::optional<FoundRecord> found(std::in_place);
  if (!find_archive_record(filespec, name, *found)) found.reset();
  return found;
}

std::optional<FoundRecord> find_archive_record(const dos::Dos& dos, std::string_view filespec_dir,
                                               std::string_view name) {
  std::optional<FoundRecord> found(std::in_place);
  if (!find_archive_record(dos, filespec_dir, name, *found)) found.reset();
  return found;
}

std::string refusal_text(Refusal refusal, std::string_view name) {
  for (const RefusalRow& row : kRefusals) {
    if (row.refusal != refusal) continue;
    std::string text = row.before;
    if (row.with_name) text += name;
    return text + row.after;
  }
  // Reached only by a refusal without a row: the bare name is the text.
  return std::string(name);
}

AccessVerdict access_verdict(const FilespecRecord& found, std::string_view typed,
                             std::string_view allowed_areas,
                             std::optional<std::string_view> myfile_name) {
  if (allowed_areas.find(found.area) == std::string_view::npos) return refuse(Refusal::no_access);
  if (found.status == filespec::kStatusNotAvailable) return refuse(Refusal::not_available);
  if (myfile_name && typed == *myfile_name) return {AccessVerdict::Kind::accept, {}};
  // Must follow the own-name test, since the caller's own archive can begin with the same prefix.
  if (typed.starts_with(kPersonalPrefix)) return refuse(Refusal::not_available);
  // The {} makes refusal its first enumerator, invalid_name, so read that field only when kind is
  // refuse.
  if (found.status == filespec::kStatusFree) return {AccessVerdict::Kind::accept, {}};
  return {AccessVerdict::Kind::ask_password, {}};
}

bool password_matches(std::string_view stored, std::string_view typed) {
  // Equal lengths also keep typed[i] in range below.
  if (stored.size() != typed.size()) return false;
  // Only the stored side is upper-cased, so a typed lower-case letter never matches.
  for (std::size_t i = 0; i < stored.size(); ++i)
    if (dos::ascii_upper(stored[i]) != typed[i]) return false;
  return true;
}

}  // namespace door
