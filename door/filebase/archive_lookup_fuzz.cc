// Fuzz entry for the FILESPEC.DAT search and the area walk:
// fuzz/libfuzzer_main.cc makes it a libFuzzer target (fuzz_filespec_search),
// and the file-base tests run it on its corpus (fuzz/corpus/filespec_search/).
// Input: the read size (first byte), the name's length (second byte, 0 to
// 15), the name, then FILESPEC.DAT. The search and the walk, read in pieces
// of that size, must give what the record decoder gives over the whole file.
// Aborts when they differ.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "door/filebase/archive_lookup.h"
#include "door/filebase/area_listing.h"

namespace door {

int fuzz_filespec_search(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  if (in.size() < 2) return 0;
  const std::size_t piece = static_cast<unsigned char>(in[0]) + 1;
  const std::size_t name_size =
      std::min<std::size_t>(static_cast<unsigned char>(in[1]) % 16, in.size() - 2);
  const std::string_view name = in.substr(2, name_size);
  const std::string_view file = in.substr(2 + name_size);
  const std::size_t records = filespec_record_count(file);

  // The decoder's answer: the first whole record from 2 on with the name.
  std::size_t expected = 0;
  for (std::size_t n = filespec::kFirstFileRecord; n <= records && expected == 0; ++n) {
    if (read_filespec_record(file, n)->name == name) expected = n;
  }
  MemorySource source(file, piece);
  const std::optional<FoundRecord> found = find_archive_record(source, name);
  if ((found ? found->number : 0) != expected) std::abort();
  if (found && found->record.name != name) std::abort();

  // The walk of the first record's area gives exactly that area's records.
  if (records < filespec::kFirstFileRecord) return 0;
  const char letter = read_filespec_record(file, filespec::kFirstFileRecord)->area;
  MemorySource again(file, piece);
  AreaWalk walk(again, letter);
  std::size_t n = filespec::kFirstFileRecord;
  while (const std::optional<FoundRecord> f = walk.next()) {
    while (n <= records && read_filespec_record(file, n)->area != letter) ++n;
    if (n > records || f->number != n || f->record.area != letter) std::abort();
    (void)area_entry(f->record);
    ++n;
  }
  while (n <= records) {
    if (read_filespec_record(file, n)->area == letter) std::abort();  // one left out
    ++n;
  }
  return 0;
}

}  // namespace door
