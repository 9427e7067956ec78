#pragma once
// The bytes of the host's files for a described BBS, written through the
// same layout definitions that the door's readers use.

#include <string>
#include <vector>

#include "shared/arkscope_cfg.h"
#include "shared/bbs_model.h"
#include "shared/filespec_record.h"

namespace bbs {

// CONFIGWC.BBS: one record of 11769 bytes. Unused fields are zero bytes.
// Areas beyond 26 and levels beyond 50 are left out and not counted.
std::string encode_configwc(const Bbs& bbs);

// NODEINFO.DAT: records for nodes 0 to node_number; the node's own record
// holds the caller, the others are empty.
std::string encode_nodeinfo(const Bbs& bbs);

// CALLINFO.BBS as its lines (35 of them, the door's values at their line
// numbers, the host's other lines filled plausibly). Tests may change lines
// before joining them.
std::vector<std::string> callinfo_lines(const Bbs& bbs);

// Lines joined, each ending in CR LF.
std::string join_crlf(const std::vector<std::string>& lines);

// One FILESPEC.DAT record of 178 bytes.
std::string encode_filespec_record(const door::FilespecRecord& record);

// Writes a record's fields into its bytes (grown to 178 when shorter); the
// bytes no field describes keep what they held.
void put_filespec_fields(std::string& bytes, const door::FilespecRecord& record);

// FILESPEC.DAT: a header record 1 (no file), then one record per file.
std::string encode_filespec(const std::vector<door::FilespecRecord>& files);

// The door's ARKSCOPE.CFG values for this BBS.
shared::ArkscopeConfig arkscope_config(const Bbs& bbs);

}  // namespace bbs
