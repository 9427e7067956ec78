#pragma once
// The result of decoding a file from outside: the values, or a message that
// names the file and what is wrong with it.

#include <string>

namespace shared {

template <class T>
struct Decoded {
  T value{};
  std::string error;  // empty on success
  int dos_error = 0;  // the DOS error number that goes with `error` (53, 62, ...)

  bool ok() const { return error.empty(); }
};

template <class T>
Decoded<T> decode_failure(std::string error, int dos_error) {
  Decoded<T> result;
  result.error = std::move(error);
  result.dos_error = dos_error;
  return result;
}

}  // namespace shared
