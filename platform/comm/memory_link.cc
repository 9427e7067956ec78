/*
 * Plays a line from memory: nothing waits, and losing the carrier stops both directions.
 */
#include "platform/comm/memory_link.h"

#include <algorithm>

namespace comm {

bool MemoryLink::receive(std::string& into, std::size_t limit) {
  if (!carrier_) return false;
  std::size_t room = limit > into.size() ? limit - into.size() : 0;
  into.append(input_, 0, std::min(room, input_.size()));
  input_.clear();
  return true;
}

bool MemoryLink::transmit(std::string_view bytes) {
  for (char c : bytes) {
    if (!carrier_) return false;
    sent_.push_back(c);
    // After drop_after_sent(3), the third byte is recorded and transmit() gives false even if it
    // was the last.
    if (drop_at_ && sent_.size() >= *drop_at_) carrier_ = false;
  }
  return carrier_;
}

void MemoryLink::discard_input() {
  ++discards_;
  input_.clear();
}

}  // namespace comm
