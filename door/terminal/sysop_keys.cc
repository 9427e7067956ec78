/*
 * Keeps an on flag and a handler per trap number and ignores numbers outside 0 to kMaxTrap. The
 * terminal first asks match which trap a key fires, then has run call its handler, one at a time.
 */
#include "door/terminal/sysop_keys.h"

namespace door {

namespace {

bool valid(int trap) { return trap >= 0 && trap <= SysopKeys::kMaxTrap; }

}  // namespace

void SysopKeys::set_on(int trap, bool on) {
  if (valid(trap)) on_[static_cast<std::size_t>(trap)] = on;
}

bool SysopKeys::on(int trap) const { return valid(trap) && on_[static_cast<std::size_t>(trap)]; }

void SysopKeys::set_handler(int trap, std::function<void()> handler) {
  if (valid(trap)) handlers_[static_cast<std::size_t>(trap)] = std::move(handler);
}

std::optional<int> SysopKeys::match(const console::KeyEvent& key) const {
  for (const TrapKey& def : kTrapKeys)
    if (on(def.trap) && def.flags == key.flags && def.scan == key.scan) return def.trap;
  return std::nullopt;
}

bool SysopKeys::run(int trap) {
  if (running_ || !valid(trap)) return false;
  auto handler = handlers_[static_cast<std::size_t>(trap)];  // a copy: it may re-hook itself
  if (!handler) return false;
  // Clears the flag also when the handler ends the call by throwing; otherwise every later run
  // would be refused.
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{running_};
  running_ = true;
  handler();
  return true;
}

}  // namespace door
