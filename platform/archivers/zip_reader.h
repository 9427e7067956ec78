#pragma once
// Reads a ZIP archive's member headers: the central directory (ZIP64 sizes
// included), each member's local header checked against it; when the
// directory cannot be found or read, the local headers from the start of the
// file. Never reads outside the bytes.

#include "platform/archivers/bytes.h"
#include "platform/archivers/catalogue.h"

namespace archivers {

// `let_go`: see LetGo.
Catalogue read_zip(Bytes bytes, const LetGo& let_go = {});

// The method's name as the listing shows it ("Implode", "DeflatN", ...).
const char* zip_method_name(const Member& member);

}  // namespace archivers
