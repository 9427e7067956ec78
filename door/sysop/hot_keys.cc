/*
 * Binds trap numbers to handlers through one table, so that a key pressed while its trap is on
 * changes the call's end time, ends the call or starts a chat or shell.
 */
#include "door/sysop/hot_keys.h"

#include "door/call/call_end.h"
#include "door/sysop/chat.h"
#include "door/sysop/drop_to_dos.h"
#include "door/terminal/terminal.h"

namespace door {
namespace {

struct KeyHook {
  int trap;
  void (*handler)(Call&);
};

constexpr KeyHook kHooks[] = {
    {7, chat},      {10, close_door}, {11, add_time},  {14, take_time},   {15, add_time},
    {16, add_time}, {17, take_time},  {18, take_time}, {19, drop_to_dos}, {20, drop_to_dos},
};

}  // namespace

void add_time(Call& call) { call.record.time_end += kTimeStep; }

void take_time(Call& call) { call.record.time_end -= kTimeStep; }

void close_door(Call& call) { end_call(ExitReason::sysop_closed, call.record); }

void hook_sysop_keys(Call& call) {
  // Each closure copies its handler but refers to the call, which must therefore outlive the
  // terminal's hooks.
  for (const KeyHook& hook : kHooks)
    call.term.keys().set_handler(hook.trap, [&call, handler = hook.handler] { handler(call); });
}

}  // namespace door
