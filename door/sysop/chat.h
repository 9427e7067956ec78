#pragma once
// F7: the sysop chats with the caller.
//
// The chat has its own key loop over the caller's line and the local
// keyboard: both sides' characters go to both screens (the local screen
// whatever local_display is), a line wraps after its 76th character or at
// Enter, a back-space (8, or the 127 of today's terminals) rubs out one
// character when there is one on the line, and only an Escape from the
// sysop ends the chat (the caller's Escape is a character like any other). Keys without a character
// (function keys, arrows, F7 again) are passed over. No time check runs meanwhile.
//
// The chat costs the caller no time: time_end moves on by its length. The
// key wait it interrupted (or the next one) starts a fresh idle deadline,
// so a long chat never ends the call for idleness the moment it is over.

#include "door/call/call.h"

namespace door {

inline constexpr int kChatWrap = 75;  // the column past which a chat line wraps

void chat(Call& call);

}  // namespace door
