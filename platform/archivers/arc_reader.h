#pragma once
// Reads an ARC or PAK archive's member headers: methods 1 to 9 of ARC and
// PAK's 10 (crushed) and 11 (distilled); informational and folder entries
// (20 and up) are stepped over. Never reads outside the bytes.

#include "platform/archivers/bytes.h"
#include "platform/archivers/catalogue.h"

namespace archivers {

// `let_go`: see LetGo.
Catalogue read_arc(Bytes bytes, const LetGo& let_go = {});

// Visits the members read_arc finds, one at a time.
WalkEnd walk_arc(Bytes bytes, const OnMember& on_member, const LetGo& let_go = {});

// The stowage name the listing shows ("Crunched", "Distill", ...).
const char* arc_method_name(int method);

// Sizes of a header with and without the original-length field (method 1).
inline constexpr std::uint64_t kArcHeaderSize = 29;
inline constexpr std::uint64_t kArcOldHeaderSize = 25;
inline constexpr std::size_t kArcNameField = 13;

}  // namespace archivers
