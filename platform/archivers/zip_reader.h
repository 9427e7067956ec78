#pragma once
// Reads a ZIP archive's member headers: the central directory (ZIP64 sizes
// included), each member's local header checked against it; when the
// directory cannot be found or read, the local headers from the start of the
// file. Never reads outside the bytes.

#include <functional>

#include "platform/archivers/bytes.h"
#include "platform/archivers/catalogue.h"

namespace archivers {

// `let_go`: see LetGo.
Catalogue read_zip(Bytes bytes, const LetGo& let_go = {});

// Visits the members read_zip finds, one at a time. Without `local_headers`
// the members of a readable directory are taken from it alone: their local
// headers are not looked at (header_ok, data_offset and truncated are left
// as they start), which is all a listing needs. No member is marked for
// overlapping another (header_ok), which takes the whole list.
WalkEnd walk_zip(Bytes bytes, const OnMember& on_member, const LetGo& let_go = {},
                 bool local_headers = true);

// For an extraction of one member of many: the first member that is not a
// folder and that `wanted` takes, as read_zip would give it, without reading
// every member's local header: the directory, the member's own local header
// and those of the few members whose bytes could reach into it. False when
// no member is wanted, or when that cannot be told this way (no directory
// to read, data in front of the archive, another member's bytes that do
// reach into it): read_zip decides then.
bool pick_zip_member(Bytes bytes, const std::function<bool(const Member&)>& wanted, Member& found);

// The method's name as the listing shows it ("Implode", "DeflatN", ...).
const char* zip_method_name(const Member& member);

}  // namespace archivers
