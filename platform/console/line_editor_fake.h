#pragma once
// Keys for tests: a script of character codes played back one by one, after
// which the keyboard is gone.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/console/line_editor.h"

namespace console {

class ScriptedKeys : public EditorInput {
 public:
  ScriptedKeys() = default;
  // Each byte of `keys` is one key ("\r" Enter, "\x1b" Esc, "\b" back-space).
  explicit ScriptedKeys(std::string_view keys) { add(keys); }
  void add(std::string_view keys) {
    for (unsigned char ch : keys) keys_.push_back(ch);
  }
  void add_key(int code) { keys_.push_back(code); }

  std::optional<int> read_key() override {
    if (next_ >= keys_.size()) return std::nullopt;
    return keys_[next_++];
  }
  std::size_t left() const { return keys_.size() - next_; }

 private:
  std::vector<int> keys_;
  std::size_t next_ = 0;
};

}  // namespace console
