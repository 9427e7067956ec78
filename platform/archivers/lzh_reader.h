#pragma once
// Reads an LZH archive's member headers, levels 0, 1 and 2: names with their
// folder parts, methods -lh0- to -lh7- (and -lzs-, -lz4-, -lz5-, -pm?-), sizes,
// CRC-16, time stamps and attributes. Level 0 and 1 header checksums are
// checked. Never reads outside the bytes.

#include "platform/archivers/bytes.h"
#include "platform/archivers/catalogue.h"

namespace archivers {

// `let_go`: see LetGo.
Catalogue read_lzh(Bytes bytes, const LetGo& let_go = {});

// Visits the members read_lzh finds, one at a time (a link's target as
// `link`).
WalkEnd walk_lzh(Bytes bytes, const OnMember& on_member, const LetGo& let_go = {});

}  // namespace archivers
