#pragma once
// The three listing styles, line by line as docs/archivers.md gives them
// (kZipListing: PKUNZIP's, kPakListing: PAK's, kIceListing: ICE's), for
// ListingWriter to write a member at a time. Every line ends in CR LF.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/archivers/catalogue.h"

namespace archivers {

struct ListingStyle {
  // The banner and the column heads; `archive` is the archive's name as
  // the ZIP banner shows it.
  void (*head)(std::string_view archive, std::string& out);
  // A member's line, under `dos_name`.
  void (*line)(const Member& m, std::string_view dos_name, std::string& out);
  // The closing rule and the totals of `count` members.
  void (*totals)(std::size_t count, std::uint64_t length, std::uint64_t packed, std::string& out);
};

extern const ListingStyle kZipListing;
extern const ListingStyle kPakListing;
extern const ListingStyle kIceListing;

}  // namespace archivers
