#pragma once
// Writing a described BBS into its directories through the DOS layer.
// Every failure is a dos::DosError naming the DOS path.

#include <string>
#include <string_view>

#include "shared/bbs_model.h"

namespace dos {
class Dos;
}

namespace bbs {

// Makes a DOS directory and every missing parent ("C:\FILES\GAMES\" makes
// C:\FILES and C:\FILES\GAMES). An existing directory is fine.
void make_directories(dos::Dos& dos, std::string_view dos_dir);

// The DOS path of area `index`'s text: area_files_dir + "AREA-" + letter + ".BBS".
std::string area_text_path(const Bbs& bbs, std::size_t index);

// The caller's two files, which change from call to call: NODEINFO.DAT and
// CALLINFO.BBS.
void write_caller_files(dos::Dos& dos, const Bbs& bbs);

// Everything: the directories (the BBS's, each area's, the personal
// archive's and the work directory), CONFIGWC.BBS, NODEINFO.DAT and
// CALLINFO.BBS, FILESPEC.DAT, every AREA-x.BBS, ARKSCOPE.CFG and
// VIEWCOMP.BAT. Files already there are replaced; others are left alone.
void write_bbs(dos::Dos& dos, const Bbs& bbs);

}  // namespace bbs
