#pragma once
// Overwriting memory that held a secret (a password) before it is given
// back or reused, so that a core dump or a later reuse of the memory cannot
// show it. explicit_bzero, unlike a plain fill, is no dead store the
// compiler may drop.

#include <string.h>

#include <cstddef>
#include <string>

namespace dos {

inline void wipe_bytes(void* bytes, std::size_t size) {
  if (size != 0) ::explicit_bzero(bytes, size);
}

// The whole of `text`'s buffer, to its capacity (the short-text buffer
// inside the object itself for a short one), then `text` empty. A string
// that will hold a secret should be given its capacity first, so that it is
// never moved to a larger buffer and leaves no copy behind.
inline void wipe_text(std::string& text) {
  wipe_bytes(text.data(), text.capacity());
  text.clear();
}

}  // namespace dos
