#pragma once
// What a door killed outright left behind (it never reached its clean-up),
// removed by the start-up of the next call on the node. What a live door or
// archiver still uses is never touched: the folders are told apart by their
// locks (dos::OwnedFolder).

#include "door/call/call_record.h"
#include "platform/dos/dos.h"

namespace door {

// ARKS.DAT in bbs_dir, which holds the last caller's password: a door killed
// between writing it and deleting it leaves it. The node's BBS directory
// serves one call at a time (the notice beside it is emptied the same way).
// Never fails.
void remove_dead_handoff(dos::Dos& dos, const CallRecord& call);

// The extraction folders QX!-X000 to QX!-X999 of ended doors in the current
// directory (the work directory), and the folders that archivers killed
// while they wrote a personal archive left beside the personal archives
// (dos::kNewArchivePrefix). Never fails.
void remove_dead_folders_of_calls(dos::Dos& dos, const CallRecord& call);

}  // namespace door
