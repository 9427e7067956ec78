#pragma once
// A switch the caller or the sysop can flip, held with its other state: a
// flip swaps the two, so the switch goes back and forth between them.

#include <utility>

namespace door {

template <typename T>
struct Toggle {
  T value;  // the state in force
  T other;  // the state the next swap brings

  void swap() { std::swap(value, other); }
  bool operator==(const Toggle&) const = default;
};

// An on/off switch set to `on`, its other state the opposite.
inline Toggle<bool> on_off(bool on) { return {on, !on}; }

}  // namespace door
